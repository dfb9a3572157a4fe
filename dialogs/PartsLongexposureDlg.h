#pragma once
// The long-exposure panel of the two infrared heads that have it: the mode
// is bit 3 of FPGA register 0x14, the time (1-10000 ms) is the image
// window's. Switching the mode on marks the start in the camera's image
// window; off clears the window's marks. A register that cannot be read is
// not written.
#include "dialogs/PartsBaseDlg.h"

class QCheckBox;

class CPartsLongexposureDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsLongexposureDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    void EnableControls(int enable) override;
    int RefreshControls() override;
    // The check box clicked (also by RefreshControls).
    void OnModeClicked();

protected:
    void OnInitDialog() override;
    void OnEditChange(int editId) override;

private:
    void SetupControls();

    QCheckBox* m_Mode = nullptr;
};

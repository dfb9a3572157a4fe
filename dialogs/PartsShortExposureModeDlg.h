#pragma once
// The short-exposure mode switch of the USB3-J5 cameras that have one: the
// mode goes to the camera, and the host enables the exposure panels while
// the mode is off and disables them while it is on.
#include "dialogs/PartsBaseDlg.h"

class QCheckBox;

class CPartsShortExposureModeDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsShortExposureModeDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;
    void OnModeClicked();

protected:
    void OnInitDialog() override;

private:
    QCheckBox* m_Mode = nullptr;
};

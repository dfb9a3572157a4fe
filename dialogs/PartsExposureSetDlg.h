#pragma once
// The exposure panel of the one camera kind whose exposure is applied by a
// "Set" button: the row and the time text follow what is typed, the button
// stores and sends it.
#include "dialogs/PartsExposureDlg.h"

class CPartsExposureSetDlg : public CPartsExposureDlg {
    Q_OBJECT
public:
    explicit CPartsExposureSetDlg(QWidget* parent);

    int IsAvailable() override;
    void EnableControls(int enable) override;
    // The "Set" button.
    void OnSet();

protected:
    void OnInitDialog() override;
    void OnEditChange(int editId) override;
    void ShowExposureText() override;
};

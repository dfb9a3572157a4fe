#pragma once
// The in-camera defect-pixel correction of the USB3-J5 cameras outside the
// mask kinds: the switch and its strength.
#include "dialogs/InCameraCorrection.h"
#include "dialogs/PartsBaseDlg.h"

class CPartsDefectPixelCorrectionDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsDefectPixelCorrectionDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;
    int RefreshControls() override;

protected:
    void OnInitDialog() override;

private:
    CInCameraCorrection m_Correction;
};

#pragma once
// The defect masks of the infrared cameras: the image window's mask filter
// on or off, requests to register a dark-frame or bright-frame mask and to
// save or load the masks, a raw view without any correction, and, on the
// USB3-J5 heads that have one, the camera's own correction with its
// strength.
#include "dialogs/InCameraCorrection.h"
#include "dialogs/PartsBaseDlg.h"

class CPartsMaskfilterDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsMaskfilterDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    int RefreshControls() override;

protected:
    void OnInitDialog() override;

private:
    void OnFilter(bool on);
    void OnRaw(bool raw);
    void Request(int32_t request, bool registers);
    // Disables the controls a raw view or a running filter locks.
    void LockControls();
    // Takes height off the panel's bottom.
    void Shrink(int height);

    CInCameraCorrection m_Correction;
};

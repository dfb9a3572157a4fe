#pragma once
// Global reset of the kind-13 and kind-24 cameras. Kind 24 changes it only
// while stopped: the main window stops live capture first and resumes each
// camera in the mode it had afterwards.
#include "dialogs/PartsBaseDlg.h"

class QCheckBox;

class CPartsGlobalResetDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsGlobalResetDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    int RefreshControls() override;

    // The check box was clicked.
    void OnClickGlobalReset();

protected:
    void OnInitDialog() override;

private:
    // Sends and stores `on`, for kind 24 between a stop and a restart of
    // live capture; the texts go to the driver's log after each.
    void ChangeWhileStopped(int32_t on, const char* stopText, const char* resetText);
    void WriteLog(const char* text);

    QCheckBox* m_Box = nullptr;  // 11019
};

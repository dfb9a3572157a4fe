#pragma once
// The sensor temperature as the image window last showed it (each second)
// and the target temperature, sent to the cameras that take one.
#include "dialogs/PartsBaseDlg.h"

#include <QTimer>

class QLabel;
class QLineEdit;

class CPartsSensorTempDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1010;
    static constexpr int kTimerMs = 1000;

    explicit CPartsSensorTempDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;
    int RefreshControls() override;

    // Timer 1010: the current temperature text.
    void OnTimer();

    QTimer m_Timer;

protected:
    void OnInitDialog() override;

private:
    void OnTargetChange();

    QLabel* m_Current = nullptr;   // 11022
    QLineEdit* m_Target = nullptr; // 11023
};

#pragma once
// The offset that the image window adds to the sensor temperature it
// shows, taken on the button; the temperature read (without offset) is
// shown each second.
#include "dialogs/PartsBaseDlg.h"

#include <QTimer>

class QLabel;
class QLineEdit;

class CPartsSensorTempOffsetDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1010;
    static constexpr int kTimerMs = 1000;

    explicit CPartsSensorTempOffsetDlg(QWidget* parent);

    // The camera's stored offset, else 0.
    void SetDefault() override;
    int IsAvailable() override;

    // Button 11034: the typed offset; a text that is no number is reported
    // and gives 0.
    void OnApply();
    // Timer 1010: the current temperature.
    void OnTimer();

    QTimer m_Timer;
    double m_Offset = 0.0;

protected:
    void OnInitDialog() override;

private:
    QLabel* m_Current = nullptr;   // 11022
    QLineEdit* m_Edit = nullptr;   // 11033
};

#pragma once
// The cooler drive of the USB2 infrared heads: a row from 0 to the head's
// maximum and, every half second, the monitor voltage (for kind 17 with
// the temperature it gives).
#include "dialogs/PartsBaseDlg.h"

#include <QTimer>

class QLabel;

class CPartsPertierVoltageDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    static constexpr int kTimerId = 101;
    static constexpr int kTimerMs = 500;

    explicit CPartsPertierVoltageDlg(QWidget* parent);
    ~CPartsPertierVoltageDlg() override;

    void SetDefault() override {}
    int IsAvailable() override;
    int RefreshControls() override;

    // Timer 101: the monitor text.
    void OnTimer();

    QTimer m_Timer;

protected:
    void OnInitDialog() override;
    void OnEditChange(int editId) override;

private:
    void SetupRow();

    QLabel* m_Monitor = nullptr;  // 11004
};

#pragma once
// The FPGA temperature as the image window last read it, each second.
#include "dialogs/PartsBaseDlg.h"

#include <QTimer>

class QLabel;

class CPartsFPGATempDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    static constexpr int kTimerId = 1010;
    static constexpr int kTimerMs = 1000;

    explicit CPartsFPGATempDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;

    // Timer 1010: the FPGA temperature text.
    void OnTimer();

    QTimer m_Timer;

protected:
    void OnInitDialog() override;

private:
    QLabel* m_Current = nullptr;  // 11026
};

#pragma once
// The small modal wait dialog shown while a worker thread does slow work
// (camera enumeration and opening, start of live capture, gain-mode change).
// It knows nothing of the work: the worker sets m_Done, and the dialog's
// 100 ms timer ends it.
#include <QDialog>
#include <atomic>
#include <cstdint>

class QLabel;
class QProgressBar;

class CLoadingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLoadingDlg(QWidget* parent = nullptr);

    int DoModal() { return exec(); }

    std::atomic<int32_t> m_Done{0};  // set by the worker when its work is finished
    int32_t m_TimerId = 1010;
    char16_t m_WaitText[512] = {};
    QProgressBar* m_Progress = nullptr;  // control 1192

    // Enter and Escape end the dialog only once the work is done.
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    void OnBnClickedClose();

    QLabel* m_Text = nullptr;  // control 1193
};

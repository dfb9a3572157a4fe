#pragma once
// The base of the modal measurement popups that close by themselves: every
// 50 ms a timer checks the pointer and ends the modal run with 1 once it is
// more than the popup's grace distance away. A popup without caption draws a
// thin border; a right press on one ends its run with 1 too.
#include <QDialog>

class CPopupDlg : public QDialog {
    Q_OBJECT
public:
    // frameless: no caption, a thin border, and a right press closes.
    CPopupDlg(int templateId, int grace, bool frameless, QWidget* parent);

    int DoModal();
    // One tick of the close check.
    void OnCloseTimer();

protected:
    void StartCloseTimer();
    void StopCloseTimer();
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_Grace;
    bool m_Frameless;
    int m_Timer = 0;
};

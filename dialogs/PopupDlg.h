#pragma once
// The base of the modal measurement popups. Those that close by themselves
// start the close timer: every 50 ms it checks the pointer and ends the
// modal run with 1 once the pointer is more than the popup's grace distance
// away. A popup without caption draws a thin border, and a right press on it
// ends its run with 1 too.
#include <QDialog>

class CPopupDlg : public QDialog {
    Q_OBJECT
public:
    // frameless: no caption, a thin border, and a right press closes.
    CPopupDlg(int templateId, int grace, bool frameless, QWidget* parent);

    int DoModal();
    // One tick of the close check.
    virtual void OnCloseTimer();
    // Enter ends the run with IDOK (1) even without a default button.
    void SetEnterCloses(bool on) { m_EnterCloses = on; }

protected:
    // Escape ends the run with IDCANCEL (2).
    void reject() override;
    void StartCloseTimer();
    void StopCloseTimer();
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_Grace;
    bool m_Frameless;
    bool m_EnterCloses = false;
    int m_Timer = 0;
};

class QKeyEvent;
// Enter or Return ends dialog with IDOK (1), as the standard OK handling of
// a popup without buttons does; true when the key was one of them.
bool EndPopupOnEnter(QDialog* dialog, const QKeyEvent* event);

#pragma once
// The base of the modeless settings dialogs that exist at most once: closing
// (its button, Escape or the title bar) hides the dialog and sends its
// closing message (wParam 1) to the main window, which deletes it; one timer
// of the dialog calls OnTick. They are fixed-size dialogs with a title bar
// and a close button, in the dialogs' font.
#include <QDialog>
#include <cstdint>

class CModelessSetDlg : public QDialog {
    Q_OBJECT
public:
    CModelessSetDlg(uint32_t closedMessage, QWidget* parent);

    // Hides the dialog and sends the closing message.
    virtual void OnClose();

protected:
    // Starts the dialog's timer; stops it.
    void StartTick(int ms);
    void StopTick();
    // One tick of the timer.
    virtual void OnTick() {}
    // The parent, else theApp's main window: where messages go.
    QWidget* MainWindow() const;

    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    uint32_t m_ClosedMessage;
    int m_Timer = 0;
};

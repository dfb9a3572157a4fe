/*
 * Leads Escape and the title bar's close button into the virtual OnClose, which hides the dialog
 * and reports to the main window. It also filters timer events, so that OnTick runs for the
 * dialog's own timer alone.
 */
#include "dialogs/ModelessSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "platform/UiFont.h"

#include <QCloseEvent>
#include <QTimerEvent>

CModelessSetDlg::CModelessSetDlg(uint32_t closedMessage, QWidget* parent)
    : QDialog(parent), m_ClosedMessage(closedMessage)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 9));
}

QWidget* CModelessSetDlg::MainWindow() const
{
    return parentWidget() ? parentWidget() : theApp.m_pMainWnd.data();
}

void CModelessSetDlg::OnClose()
{
    hide();
    SendMessageW(MainWindow(), m_ClosedMessage, 1);
}

void CModelessSetDlg::StartTick(int ms)
{
    StopTick();
    m_Timer = startTimer(ms);
}

void CModelessSetDlg::StopTick()
{
    // An id of 0 means no timer, so stopping twice does no harm.
    if (m_Timer)
        killTimer(m_Timer);
    m_Timer = 0;
}

void CModelessSetDlg::reject()
{
    OnClose();
}

void CModelessSetDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event keeps Qt from closing the window itself; hiding and reporting are left to
    // OnClose.
    event->ignore();
    OnClose();
}

void CModelessSetDlg::timerEvent(QTimerEvent* event)
{
    if (m_Timer && event->timerId() == m_Timer)
        OnTick();
    else
        QDialog::timerEvent(event);
}

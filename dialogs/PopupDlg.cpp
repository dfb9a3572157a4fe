/*
 * Gives popups their common ways of ending: the pointer leaving, a right press, Enter or Escape,
 * each through done with its own result. The leave check runs only after a derived class calls
 * StartCloseTimer, and the grace distance given to the constructor decides how far the pointer may
 * stray.
 */
#include "dialogs/PopupDlg.h"

#include "dialogs/PopupPlacement.h"
#include "platform/UiFont.h"
#include "platform/WinTypes.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimerEvent>

CPopupDlg::CPopupDlg(int templateId, int grace, bool frameless, QWidget* parent)
    : QDialog(parent), m_Grace(grace), m_Frameless(frameless)
{
    setObjectName(QString::number(templateId));
    if (frameless)
        setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 9));
}

int CPopupDlg::DoModal()
{
    return exec();
}

void CPopupDlg::reject()
{
    // QDialog's own reject would end the run with 0; callers of DoModal get IDCANCEL instead.
    done(IDCANCEL);
}

void CPopupDlg::StartCloseTimer()
{
    // An id of 0 means no timer is running, so a repeated start keeps the existing timer instead
    // of losing track of it.
    if (!m_Timer)
        m_Timer = startTimer(POPUP_CLOSE_PERIOD);
}

void CPopupDlg::StopCloseTimer()
{
    if (m_Timer)
        killTimer(m_Timer);
    m_Timer = 0;
}

void CPopupDlg::OnCloseTimer()
{
    // A hidden popup is left alone, as the pointer's distance from it means nothing.
    if (isVisible() && CursorLeftWindow(this, m_Grace))
        done(1);
}

void CPopupDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_Timer)
        OnCloseTimer();
    else
        QDialog::timerEvent(event);
}

void CPopupDlg::mousePressEvent(QMouseEvent* event)
{
    if (m_Frameless && event->button() == Qt::RightButton) {
        done(1);
        return;
    }
    QDialog::mousePressEvent(event);
}

void CPopupDlg::keyPressEvent(QKeyEvent* event)
{
    if (m_EnterCloses && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        done(IDOK);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CPopupDlg::paintEvent(QPaintEvent* event)
{
    if (!m_Frameless) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle, so it is
    // shrunk by one to keep them inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool EndPopupOnEnter(QDialog* dialog, const QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    dialog->done(IDOK);
    return true;
}

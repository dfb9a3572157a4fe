/*
 * Notes a window and its focused widget on construction and reactivates them on destruction; both
 * are held as QPointers, which turn null if the object is deleted meanwhile.
 */
#include "platform/FocusReturn.h"

#include <QApplication>

CFocusReturn::CFocusReturn(QWidget* owner)
{
    QWidget* active = QApplication::activeWindow();
    m_Window = active ? active : owner ? owner->window() : nullptr;
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == m_Window)
        m_Focus = focus;
}

CFocusReturn::~CFocusReturn()
{
    if (!m_Window || !m_Window->isVisible())
        return;
    const QWidget* active = QApplication::activeWindow();
    // An active window that is no longer visible does not count as having taken the keyboard.
    if (active && active != m_Window && active->isVisible())
        return;
    if (active != m_Window)
        m_Window->activateWindow();
    // Given to a window not yet active, the focus waits there for it.
    if (m_Focus && m_Focus->window() == m_Window && m_Focus->isVisible() && m_Focus->isEnabled())
        m_Focus->setFocus(Qt::ActiveWindowFocusReason);
}

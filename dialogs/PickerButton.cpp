/*
 * Leaves its drawing to a callback set by the owner and passes only left presses on to the button
 * logic.
 */
#include "dialogs/PickerButton.h"

#include <QMouseEvent>
#include <QPainter>

CPickerButton::CPickerButton(int id, QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::NoFocus);
}

void CPickerButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Without a callback the button paints nothing.
    if (m_Draw)
        m_Draw(painter, isDown());
}

void CPickerButton::mousePressEvent(QMouseEvent* event)
{
    // Accepting another button's press keeps Qt from handing it to the parent widget.
    if (event->button() == Qt::LeftButton)
        QAbstractButton::mousePressEvent(event);
    else
        event->accept();
}

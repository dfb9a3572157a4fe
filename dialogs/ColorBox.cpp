/*
 * Shows a colour it does not hold: each paint asks m_Colour for it, and a chosen one goes out
 * through m_Store, so a repaint is enough to show the change.
 */
#include "dialogs/ColorBox.h"

#include "dialogs/ColorChooser.h"

#include <QMouseEvent>
#include <QPainter>

QColor ColorOf(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

CColorBox::CColorBox(int id, QWidget* parent) : QFrame(parent)
{
    setObjectName(QString::number(id));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(44, 20);
}

void CColorBox::ChooseColour()
{
    if (!m_Colour)
        return;
    // The chooser works on this copy, so a cancel leaves the setting untouched.
    COLORREF colour = m_Colour();
    if (!ChooseColorDlg(this, &colour))
        return;
    if (m_Store)
        m_Store(colour);
    update();
}

void CColorBox::paintEvent(QPaintEvent* event)
{
    if (m_Colour) {
        QPainter painter(this);
        painter.fillRect(contentsRect(), ColorOf(m_Colour()));
    }
    QFrame::paintEvent(event);
}

void CColorBox::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that the release comes here too.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void CColorBox::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the box abandons the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ChooseColour();
    else
        QFrame::mouseReleaseEvent(event);
}

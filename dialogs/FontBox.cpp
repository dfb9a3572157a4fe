/*
 * Paints a sample in a setting's font and colour, and lets a left press change them. The box keeps
 * no copy: painting and choosing both read through m_Get, and a choice goes to m_Store before the
 * repaint, which then reads the new setting.
 */
#include "dialogs/FontBox.h"

#include "dialogs/FontChooser.h"
#include "measure/LogFont.h"

#include <QMouseEvent>
#include <QPainter>

CFontBox::CFontBox(int id, QWidget* parent) : QFrame(parent)
{
    setObjectName(QString::number(id));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFixedSize(120, 36);
}

void CFontBox::ChooseFont()
{
    LOGFONTW font = {};
    COLORREF colour = 0;
    // The order matters: the dialog opens only after m_Get has filled its starting values.
    if (!m_Get || !m_Get(font, colour) || !ChooseFontDlg(this, &font, &colour))
        return;
    if (m_Store)
        m_Store(font, colour);
    update();
    if (parentWidget())
        parentWidget()->update();
}

void CFontBox::paintEvent(QPaintEvent* event)
{
    LOGFONTW font = {};
    COLORREF colour = 0;
    if (m_Get && m_Get(font, colour)) {
        QPainter painter(this);
        painter.setClipRect(contentsRect());
        painter.setFont(FontFromLogFont(font, 1.0));
        painter.setPen(ColorFromColorRef(colour));
        painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("123ABC"));
    }
    // The frame is painted last, over the sample.
    QFrame::paintEvent(event);
}

void CFontBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        ChooseFont();
    else
        QFrame::mousePressEvent(event);
}

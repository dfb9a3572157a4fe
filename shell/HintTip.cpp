#include "shell/HintTip.h"

#include <QToolTip>
#include <algorithm>

QRect HintTipRect(QSize tip, const QRect& area, int barTop, int left, QPoint pointer, int clearance)
{
    QRect r(QPoint(left, barTop - tip.height()), tip);
    if (r.right() > area.right())
        r.moveRight(area.right());
    if (r.left() < area.left())
        r.moveLeft(area.left());
    const bool pointerRowMeetsTip =
        pointer.y() < barTop && r.top() <= pointer.y() + clearance && r.bottom() >= pointer.y() - clearance;
    if (pointerRowMeetsTip)
        r.moveBottom(pointer.y() - clearance - 1);
    if (r.top() < area.top())
        r.moveTop(area.top());
    return r;
}

CHintTip::CHintTip(QWidget* window) : QLabel(window)
{
    setObjectName(QStringLiteral("hintTip"));
    setTextFormat(Qt::PlainText);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setMargin(2);
    setIndent(1);
    setPalette(QToolTip::palette());
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

QSize CHintTip::SizeWithin(int width)
{
    setWordWrap(false);
    QSize size = sizeHint();
    if (size.width() > width) {
        setWordWrap(true);
        size = {width, heightForWidth(width)};
    }
    return size;
}

void CHintTip::ShowAbove(const QString& text, const QRect& pane, QPoint pointer, int clearance)
{
    setText(text);
    const QRect area = parentWidget()->rect();
    setGeometry(HintTipRect(SizeWithin(area.width()), area, pane.top(), pane.left(), pointer, clearance));
    raise();
    show();
}

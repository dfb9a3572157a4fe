/*
 * Draws a cursor into a transparent pixmap, an arrow first and a small landscape over its lower
 * right, and returns it with the arrow's tip as the hot spot.
 */
#include "view/ThumbnailCursor.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QCursor ThumbnailCursor()
{
    QPixmap picture(32, 32);
    // The pixels of a new pixmap are undefined until filled.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The arrow, white with a black outline, its tip on the hot spot.
    QPainterPath arrow;
    arrow.moveTo(1, 1);
    arrow.lineTo(1, 17);
    arrow.lineTo(5, 13);
    arrow.lineTo(8, 20);
    arrow.lineTo(10, 19);
    arrow.lineTo(7, 12);
    arrow.lineTo(12, 12);
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(arrow);
    // A small picture: frame, sky and a hill.
    const QRect frame(14, 18, 16, 12);
    // Smoothing would blur the straight edges of the frame.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(frame, QColor(0x60, 0xA0, 0xE0));
    QPainterPath hill;
    // QRect's bottom() is the last row inside, here 29, so the edge lies at 30.
    hill.moveTo(frame.left(), frame.bottom() + 1);
    hill.lineTo(frame.left() + 6, frame.top() + 5);
    hill.lineTo(frame.right() + 1, frame.bottom() + 1);
    hill.closeSubpath();
    painter.fillPath(hill, QColor(0x30, 0x90, 0x30));
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    // The painter has to let go of the pixmap before the cursor takes it.
    painter.end();
    return QCursor(picture, 1, 1);
}

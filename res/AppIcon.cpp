/*
 * Draws the program's icon with QPainter instead of loading a picture. The shapes scale with the
 * requested size, so one routine serves both the About box and the five sizes that LoadAppIcon
 * gathers into one QIcon.
 */
#include "res/AppIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

QPixmap AppIconPixmap(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // A blue tile.
    QLinearGradient tile(0, 0, 0, s);
    tile.setColorAt(0, QColor(40, 110, 200));
    tile.setColorAt(1, QColor(15, 50, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.16, s * 0.16);

    // A lens with cross hairs over a ruler.
    const QPointF centre(s * 0.42, s * 0.40);
    const qreal radius = s * 0.25;
    p.setBrush(QColor(200, 230, 255, 90));
    p.setPen(QPen(Qt::white, std::max<qreal>(1.0, s * 0.07)));
    p.drawEllipse(centre, radius, radius);
    // The floor of 1 pixel keeps the cross hairs from fading in small icons: at size 16 they would
    // be only 0.64 pixels wide.
    p.setPen(QPen(QColor(255, 210, 60), std::max<qreal>(1.0, s * 0.04)));
    p.drawLine(QPointF(centre.x() - radius * 0.7, centre.y()), QPointF(centre.x() + radius * 0.7, centre.y()));
    p.drawLine(QPointF(centre.x(), centre.y() - radius * 0.7), QPointF(centre.x(), centre.y() + radius * 0.7));

    const QRectF ruler(s * 0.10, s * 0.74, s * 0.80, s * 0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 250, 240));
    p.drawRect(ruler);
    p.setPen(QPen(QColor(30, 30, 30), std::max<qreal>(1.0, s / 48.0)));
    const int ticks = size >= 32 ? 9 : 5;
    for (int i = 0; i < ticks; ++i) {
        // Ticks stand in the middle of equal cells, so none falls on the ruler's ends, and the
        // even ones are longer. At size 32 the nine cells are about 2.8 pixels wide.
        const qreal x = ruler.left() + ruler.width() * (i + 0.5) / ticks;
        const qreal len = (i % 2 == 0) ? ruler.height() * 0.6 : ruler.height() * 0.35;
        p.drawLine(QPointF(x, ruler.top()), QPointF(x, ruler.top() + len));
    }
    return pixmap;
}

QIcon LoadAppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64})
        icon.addPixmap(AppIconPixmap(size));
    return icon;
}

/*
 * Paints a tool button from its cell of a sprite image and keeps mouse moves from its parent.
 */
#include "view/ThumbnailButton.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kFaceWidth = 24;
constexpr int kFaceHeight = 22;

}  // namespace

CThumbnailButton::CThumbnailButton(int id, int spriteRow, QWidget* parent)
    : QToolButton(parent), m_SpriteRow(spriteRow)
{
    setObjectName(QString::number(id));
    setFocusPolicy(Qt::NoFocus);
}

QRect CThumbnailButton::FaceCell() const
{
    // Row 2 held down, for example, gives the cell at x = 24, y = 44.
    return {isDown() ? kFaceWidth : 0, m_SpriteRow * kFaceHeight, kFaceWidth, kFaceHeight};
}

void CThumbnailButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_Sprite.isNull()) {
        // Without a sprite the button shows as a plain area.
        painter.fillRect(rect(), palette().button());
        return;
    }
    painter.drawImage(rect(), m_Sprite, FaceCell());
}

void CThumbnailButton::mouseMoveEvent(QMouseEvent* event)
{
    QToolButton::mouseMoveEvent(event);
    // The base class ignores a move without the left button held, and an ignored event goes on to
    // the parent.
    event->accept();
}

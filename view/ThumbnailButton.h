#pragma once
// A button of the thumbnail strip: its face is one cell of the strip's
// sprite (PNG 158: 24 x 22 faces, normal in the left column, pressed in the
// right, one row per button), stretched to the button.
#include <QImage>
#include <QToolButton>

class CThumbnailButton : public QToolButton {
    Q_OBJECT
public:
    CThumbnailButton(int id, int spriteRow, QWidget* parent);
    void SetSprite(const QImage& sprite) { m_Sprite = sprite; update(); }
    // The sprite cell of the face shown: the pressed column while down.
    QRect FaceCell() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Moves over a button stay with it, as the strip's own hint would
    // otherwise replace the button's.
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int m_SpriteRow;
    QImage m_Sprite;
};

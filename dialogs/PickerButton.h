#pragma once
// An owner-drawn picture button of a tool picker. The picker paints it; the
// button only says whether it is held down (pressed with the left button,
// the pointer still over it). Right presses stay with the button.
#include <QAbstractButton>
#include <functional>

class CPickerButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CPickerButton(int id, QWidget* parent = nullptr);

    // Paints the button's picture; the flag is the pressed state.
    std::function<void(QPainter&, bool pressed)> m_Draw;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

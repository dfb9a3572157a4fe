#pragma once
// A box filled with a setting's colour. A left button released inside it
// opens the colour dialog at that colour; OK hands the new colour over and
// repaints the box.
#include "platform/WinTypes.h"

#include <QFrame>
#include <functional>

class CColorBox : public QFrame {
    Q_OBJECT
public:
    CColorBox(int id, QWidget* parent = nullptr);

    // The colour shown and where a chosen one goes; without m_Colour the
    // box is left unpainted and opens nothing.
    std::function<COLORREF()> m_Colour;
    std::function<void(COLORREF)> m_Store;

    // The colour dialog and, on OK, the store and the repaint.
    void ChooseColour();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The widget's fill for a colour reference.
QColor ColorOf(COLORREF colour);

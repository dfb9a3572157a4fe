#pragma once
// A box that shows "123ABC" in a setting's font and text colour on a
// transparent background, from its top-left corner. A left button press
// inside it (or ChooseFont, for the "変更" button beside it) opens the font
// dialog at that font; OK hands the new font and colour over and repaints.
// Without a setting (m_Get answers false) it paints nothing and opens
// nothing.
#include "platform/WinTypes.h"

#include <QFrame>
#include <functional>

class CFontBox : public QFrame {
    Q_OBJECT
public:
    CFontBox(int id, QWidget* parent = nullptr);

    // The font and colour shown; false when there is no setting.
    std::function<bool(LOGFONTW&, COLORREF&)> m_Get;
    // Where a chosen font and colour go.
    std::function<void(const LOGFONTW&, COLORREF)> m_Store;

    void ChooseFont();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

#pragma once
// The whole text of a hint that the status bar's hint pane shows cut: a label
// in the colours of a tooltip, in the main window just above the hint pane,
// away from the window's items and picture where the user points. Clicks pass
// through it; it stays for as long as the hint does.
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>

// Where a tip of size tip goes in a window whose client area is area: its
// left edge at left and its bottom edge just above barTop, kept inside the
// area; when the pointer lies above the bar and its row (pointer.y() within
// clearance) meets the tip, the tip moves up to end just above that row.
QRect HintTipRect(QSize tip, const QRect& area, int barTop, int left, QPoint pointer, int clearance);

class CHintTip : public QLabel {
public:
    explicit CHintTip(QWidget* window);

    // Shows text above pane (in the window's coordinates), clear of the
    // pointer's row, on top of the window's other children; a text wider
    // than the window wraps.
    void ShowAbove(const QString& text, const QRect& pane, QPoint pointer, int clearance);

private:
    // The size the text takes whole within width pixels.
    QSize SizeWithin(int width);
};

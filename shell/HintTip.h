#pragma once
// The whole text of a hint that the status bar's hint pane shows cut: a label
// in the colours of a tooltip, in the main window just above the hint pane,
// where it covers none of what the user works with: the pointer and the
// pixels around it, what is being placed in an image window, and the
// controls. Clicks pass through it; it stays for as long as the hint does.
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

// Where a tip of size tip goes in area (the part of the window above the
// status bar): its left edge at left and its bottom edge on the area's
// bottom where that covers none of keep; else the free place nearest to
// that one (the fewest pixels moved up and to the right), inside the area;
// an empty rectangle when no place of the area is free.
QRect HintTipRect(QSize tip, const QRect& area, int left, const std::vector<QRect>& keep);

class CHintTip : public QLabel {
public:
    explicit CHintTip(QWidget* window);

    // Shows text above pane (in the window's coordinates), on top of the
    // window's other children, covering none of keep; hides it where no
    // place is free. A text wider than the window wraps.
    void ShowAbove(const QString& text, const QRect& pane, const std::vector<QRect>& keep);

private:
    // The size the text takes whole within width pixels.
    QSize SizeWithin(int width);
};

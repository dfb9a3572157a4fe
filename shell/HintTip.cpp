/*
 * Finds a place for a hint's whole text that covers none of the kept rectangles, and shows it
 * there. ShowAbove sets the text first, lets SizeWithin measure it with or without wrapping, and
 * gives that size to HintTipRect; an empty rectangle in return hides the label.
 */
#include "shell/HintTip.h"

#include <QToolTip>
#include <algorithm>
#include <tuple>

QRect HintTipRect(QSize tip, const QRect& area, int left, const std::vector<QRect>& keep)
{
    const int w = tip.width(), h = tip.height();
    // std::clamp below needs its low bound not above its high one, which this test ensures: a tip
    // exactly as wide as the area gives lastX = area.left().
    if (w > area.width() || h > area.height())
        return {};
    const int lastX = area.right() - w + 1;
    const int homeX = std::clamp(left, area.left(), lastX);
    const int homeY = area.bottom() - h + 1;
    // A free place nearest to the home one lies at the home column or just
    // right of a kept rectangle, and at the home row or just above one.
    std::vector<int> xs = {homeX}, ys = {homeY};
    for (const QRect& r : keep) {
        if (r.right() + 1 > homeX && r.right() + 1 <= lastX)
            xs.push_back(r.right() + 1);
        if (r.top() - h < homeY && r.top() - h >= area.top())
            ys.push_back(r.top() - h);
    }
    std::vector<std::tuple<int, int, int>> places;  // pixels moved, row, column
    for (int x : xs)
        for (int y : ys)
            places.emplace_back(x - homeX + homeY - y, -y, x);
    // No x is left of home and no y below it, so the first element is the plain sum of both moves.
    // Ties go to the lower row, then to the column further left.
    std::sort(places.begin(), places.end());
    for (const auto& [moved, row, x] : places) {
        const QRect r(x, -row, w, h);
        if (std::none_of(keep.begin(), keep.end(), [&r](const QRect& k) { return k.intersects(r); }))
            return r;
    }
    return {};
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
    // Wrapping may still be on from an earlier, longer text and would distort the size hint.
    setWordWrap(false);
    QSize size = sizeHint();
    if (size.width() > width) {
        setWordWrap(true);
        size = {width, heightForWidth(width)};
    }
    return size;
}

void CHintTip::ShowAbove(const QString& text, const QRect& pane, const std::vector<QRect>& keep)
{
    setText(text);
    const QRect area(0, 0, parentWidget()->width(), pane.top());
    const QRect place = HintTipRect(SizeWithin(area.width()), area, pane.left(), keep);
    if (place.isEmpty()) {
        hide();
        return;
    }
    setGeometry(place);
    raise();
    show();
}

// Where the whole hint goes: just above the hint pane, inside the window,
// off the rectangles it must leave free (the pointer's surroundings, what is
// being placed, the controls), else at the nearest free place up or to the
// right, else nowhere; and a hint wider than the window wraps whole.
#include "shell/HintTip.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointer at p and 40 pixels around it.
QRect Around(QPoint p)
{
    return {p - QPoint(40, 40), QSize(81, 81)};
}

TEST(HintTip, SitsAbovePaneZeroOrAtTheNearestFreePlaceOrNowhere)
{
    // A window of 1,024 pixels whose status bar begins at y 743; tips of
    // 300 x 22 (or as given). A zoomed picture's horizontal scroll bar runs
    // along the bottom, its vertical one down the right of the picture.
    const QRect area(0, 0, 1024, 743);
    const QRect bottomBar(0, 726, 800, 17);
    const QRect leftBar(0, 0, 17, 743);
    struct {
        const char* name;
        QSize tip;
        int left;
        std::vector<QRect> keep;
        QRect expected;
    } cases[] = {
        {"nothing to keep free", {300, 22}, 0, {}, {0, 721, 300, 22}},
        {"pointer far above", {300, 22}, 0, {Around({500, 300})}, {0, 721, 300, 22}},
        {"pointer just clear above", {300, 22}, 0, {Around({500, 680})}, {0, 721, 300, 22}},
        {"pointer in the tip's place: up", {300, 22}, 0, {Around({60, 731})}, {0, 669, 300, 22}},
        {"pointer on the bar below the tip: up", {300, 22}, 0, {Around({20, 755})}, {0, 693, 300, 22}},
        {"pointer at the tip's right end: up", {300, 22}, 0, {Around({280, 731})}, {0, 669, 300, 22}},
        {"a tall block at the left: right", {300, 22}, 0, {QRect(0, 600, 20, 143)}, {20, 721, 300, 22}},
        {"a bar up the whole left side: right", {300, 22}, 0, {leftBar}, {17, 721, 300, 22}},
        {"a scroll bar along the bottom: above it", {300, 22}, 0, {bottomBar}, {0, 704, 300, 22}},
        {"the pointer just above the scroll bar: above both", {300, 22}, 0, {bottomBar, Around({60, 700})},
         {0, 638, 300, 22}},
        {"right of one, above another", {300, 22}, 0, {QRect(0, 500, 100, 243), QRect(350, 700, 674, 43)},
         {100, 678, 300, 22}},
        {"pane 0 further right than the tip fits", {300, 22}, 900, {}, {724, 721, 300, 22}},
        {"pane 0 left of the window", {300, 22}, -8, {}, {0, 721, 300, 22}},
        {"every place taken", {300, 22}, 0, {QRect(0, 0, 1024, 743)}, {}},
        {"no row left above a kept rectangle", {300, 22}, 0, {QRect(0, 10, 1024, 733)}, {}},
        {"a tip taller than the window", {1024, 744}, 0, {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HintTipRect(c.tip, area, c.left, c.keep), c.expected) << c.name;
}

// A hint wider than its window wraps and shows whole within it; where
// every place is taken it does not show.
TEST(HintTip, AHintWiderThanTheWindowWrapsWholeAndHidesWhereNoPlaceIsFree)
{
    QWidget window;
    window.resize(260, 400);
    CHintTip tip(&window);
    window.show();
    const QString hint =
        QString::fromUtf8("左クリック ： オートアイリスのＯＮ／ＯＦＦを切り替えます　右クリック ： オートアイリス設定ウィンドウを表示します");
    tip.ShowAbove(hint, QRect(0, 380, 100, 20), {Around({200, 100})});
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.text(), hint);
    EXPECT_TRUE(window.rect().contains(tip.geometry())) << tip.geometry().width() << "x" << tip.geometry().height();
    EXPECT_EQ(tip.geometry().bottom(), 379);
    EXPECT_GT(tip.height(), 2 * tip.fontMetrics().height());
    EXPECT_GE(tip.height(), tip.heightForWidth(tip.width()));
    tip.ShowAbove(hint, QRect(0, 380, 100, 20), {QRect(0, 0, 260, 380)});
    EXPECT_FALSE(tip.isVisible());
}

}  // namespace

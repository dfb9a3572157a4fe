// Where the whole hint goes: just above the hint pane, inside the window,
// out of the pointer's way; and a hint wider than the window wraps whole.
#include "shell/HintTip.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HintTip, SitsAbovePaneZeroInsideTheWindowAndClearOfThePointer)
{
    // A window of 1,024 x 768 whose status bar begins at y 743; tips of 300 x 22
    // (or as given), 50 pixels kept clear on either side of the pointer.
    const QRect area(0, 0, 1024, 768);
    constexpr int kBarTop = 743;
    constexpr int kClear = 50;
    struct {
        const char* name;
        QSize tip;
        int left;
        QPoint pointer;
        QRect expected;
    } cases[] = {
        {"pointer far above", {300, 22}, 0, {500, 300}, {0, 721, 300, 22}},
        {"pointer on the bar", {300, 22}, 0, {20, 755}, {0, 721, 300, 22}},
        {"pointer in the tip's place", {300, 22}, 0, {100, 735}, {0, 663, 300, 22}},
        {"pointer in the tip's rows, far right", {300, 22}, 0, {1000, 730}, {0, 658, 300, 22}},
        {"pointer within reach above the tip", {300, 22}, 0, {500, 680}, {0, 608, 300, 22}},
        {"pointer just out of reach above", {300, 22}, 0, {500, 670}, {0, 721, 300, 22}},
        {"pane 0 further right than the tip fits", {300, 22}, 900, {500, 300}, {724, 721, 300, 22}},
        {"pane 0 left of the window", {300, 22}, -8, {500, 300}, {0, 721, 300, 22}},
        {"a tip too tall to clear the pointer", {1024, 700}, 0, {500, 700}, {0, 0, 1024, 700}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HintTipRect(c.tip, area, kBarTop, c.left, c.pointer, kClear), c.expected) << c.name;
}

// A hint wider than its window wraps and shows whole within it.
TEST(HintTip, AHintWiderThanTheWindowWrapsWhole)
{
    QWidget window;
    window.resize(260, 400);
    CHintTip tip(&window);
    window.show();
    const QString hint =
        QString::fromUtf8("左クリック ： オートアイリスのＯＮ／ＯＦＦを切り替えます　右クリック ： オートアイリス設定ウィンドウを表示します");
    tip.ShowAbove(hint, QRect(0, 380, 100, 20), QPoint(200, 100), 40);
    EXPECT_TRUE(tip.isVisible());
    EXPECT_EQ(tip.text(), hint);
    EXPECT_TRUE(window.rect().contains(tip.geometry())) << tip.geometry().width() << "x" << tip.geometry().height();
    EXPECT_EQ(tip.geometry().bottom(), 379);
    EXPECT_GT(tip.height(), 2 * tip.fontMetrics().height());
    EXPECT_GE(tip.height(), tip.heightForWidth(tip.width()));
}

}  // namespace

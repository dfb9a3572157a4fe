// Where the image-settings hosts put their panels and buttons, by tables of
// panel sizes worked out by hand.
#include "dialogs/ImageSetLayout.h"

#include <gtest/gtest.h>

#include <map>

namespace {

const QSize kTemplate(600, 500);
const QRect kOk(300, 460, 70, 22);

// Present panels by position: size and availability.
PANELSHAPES Shapes(const std::map<int, std::pair<QSize, bool>>& panels)
{
    PANELSHAPES shapes;
    for (const auto& [position, shape] : panels)
        shapes[position] = {true, shape.second, shape.first};
    return shapes;
}

TEST(ImageSetLayout, OneColumnWithTheHistogramOnlyKeepsTheTemplate)
{
    const HOSTLAYOUT layout = LayoutOneColumn(Shapes({{28, {QSize(200, 150), false}}}), kTemplate, kOk);
    EXPECT_TRUE(layout.Shown[28]);
    EXPECT_EQ(layout.Position[28], QPoint(0, 0));
    EXPECT_EQ(layout.Client, kTemplate);
    EXPECT_EQ(layout.ButtonShift, 0);
}

TEST(ImageSetLayout, OneColumnStacksTheAvailablePanelsAndPutsTheHistogramBeside)
{
    struct {
        const char* name;
        std::map<int, std::pair<QSize, bool>> panels;
        QPoint histogram;
        QSize client;
        int32_t shift;
    } cases[] = {
        // 100 + 200 = 300 high, 350 wide; the histogram at x 350 reaches 650.
        {"short", {{3, {QSize(350, 100), true}}, {6, {QSize(300, 200), true}}, {9, {QSize(500, 50), false}},
                   {28, {QSize(300, 150), false}}},
         QPoint(350, 0), QSize(650, 500), 0},
        // The column reaches 500, 40 below OK's top: the buttons and the
        // host go 40 lower.
        {"reaches the buttons", {{3, {QSize(250, 260), true}}, {21, {QSize(250, 240), true}},
                                 {28, {QSize(300, 150), false}}},
         QPoint(250, 0), QSize(600, 540), 40},
        // No histogram: as wide as the column, never below the template.
        {"no histogram", {{0, {QSize(700, 100), true}}}, QPoint(), QSize(700, 500), 0},
    };
    for (const auto& c : cases) {
        const HOSTLAYOUT layout = LayoutOneColumn(Shapes(c.panels), kTemplate, kOk);
        EXPECT_EQ(layout.Position[28], c.histogram) << c.name;
        EXPECT_EQ(layout.Client, c.client) << c.name;
        EXPECT_EQ(layout.ButtonShift, c.shift) << c.name;
    }
    const HOSTLAYOUT layout = LayoutOneColumn(Shapes(cases[0].panels), kTemplate, kOk);
    EXPECT_EQ(layout.Position[3], QPoint(0, 0));
    EXPECT_EQ(layout.Position[6], QPoint(0, 100));
    EXPECT_FALSE(layout.Shown[9]);
    EXPECT_TRUE(layout.Shown[28]);
}

TEST(ImageSetLayout, TwoColumnsPutBayerAndColourLeftAndMoveTheButtonsBelowTheContent)
{
    struct {
        const char* name;
        std::map<int, std::pair<QSize, bool>> panels;
        QSize client;
        int32_t shift;
    } cases[] = {
        // Left 150 wide; right column 200 + 300 = 500 high: 40 below OK's top.
        {"taller", {{0, {QSize(150, 100), true}}, {3, {QSize(250, 200), true}}, {26, {QSize(300, 300), true}}},
         QSize(600, 540), 40},
        {"shorter", {{0, {QSize(150, 100), true}}, {3, {QSize(250, 200), true}}}, kTemplate, 0},
        // 400 + 350 wide; the left column alone reaches OK's top exactly.
        {"wider", {{2, {QSize(400, 460), true}}, {5, {QSize(350, 10), true}}}, QSize(750, 500), 0},
        {"nothing available", {{0, {QSize(900, 900), false}}}, kTemplate, 0},
    };
    for (const auto& c : cases) {
        const HOSTLAYOUT layout = LayoutTwoColumns(Shapes(c.panels), kTemplate, kOk);
        EXPECT_EQ(layout.Client, c.client) << c.name;
        EXPECT_EQ(layout.ButtonShift, c.shift) << c.name;
    }
    const HOSTLAYOUT layout = LayoutTwoColumns(Shapes(cases[0].panels), kTemplate, kOk);
    EXPECT_EQ(layout.Position[0], QPoint(0, 0));
    EXPECT_EQ(layout.Position[3], QPoint(150, 0));
    EXPECT_EQ(layout.Position[26], QPoint(150, 200));
}

TEST(ImageSetLayout, ARightPanelBeforeTheColourFilterSitsAtTheLeftWidthReachedSoFar)
{
    // Position 1 comes before the colour filter (2) widens the left column.
    const HOSTLAYOUT layout = LayoutTwoColumns(
        Shapes({{0, {QSize(100, 50), true}}, {1, {QSize(80, 50), true}}, {2, {QSize(200, 50), true}},
                {3, {QSize(80, 50), true}}}),
        kTemplate, kOk);
    EXPECT_EQ(layout.Position[1], QPoint(100, 0));
    EXPECT_EQ(layout.Position[2], QPoint(0, 50));
    EXPECT_EQ(layout.Position[3], QPoint(200, 50));
}

}  // namespace

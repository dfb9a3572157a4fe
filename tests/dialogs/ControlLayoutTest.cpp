// The control panel's column: section order, open and closed sections, the
// scroll bar and the column width, at 96 and 144 DPI.
#include "dialogs/ControlLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Checks the pure layout calculation of the control panel's column. Each test fills one input
// structure, passes it to the layout function and compares the tops, frame heights, column width
// and scroll values that come back with numbers worked out by hand. No window is created and no
// state is shared, so the tests can run in any order. The last tests call the helpers for section
// order, list height and row offset directly.
PANELLAYOUTINPUT Input(int32_t open, int32_t clientHeight, int32_t dpi = 96)
{
    // Zeroing leaves ItemHeight and ScrollPos at 0, so a test that depends on caption height or
    // scrolling sets them itself.
    PANELLAYOUTINPUT in = {};
    for (int i = 0; i < CONTROL_SECTION_COUNT; ++i) {
        in.Order[i] = i;
        in.Open[i] = open;
    }
    in.HeaderHeight = 20;
    in.MeasureListHeight = 100;
    in.CounterListHeight = 60;
    in.ClientHeight = clientHeight;
    in.DpiX = in.DpiY = dpi;
    return in;
}

TEST(ControlLayout, AllClosedStacksTheHeaders30ApartWithoutScrollBar)
{
    const PANELLAYOUT out = ComputePanelLayout(Input(0, 600));
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s) {
        // A closed section's frame shrinks to its 20 pixel header, yet the next one starts 30
        // further down, which leaves 10 between them.
        EXPECT_EQ(out.Top[s], 30 * s);
        EXPECT_EQ(out.FrameHeight[s], 20);
    }
    EXPECT_EQ(out.ShowScrollBar, 0);
    EXPECT_EQ(out.ScrollRange, 0);
    EXPECT_EQ(out.Width, 200);
}

TEST(ControlLayout, OpenSectionsTakeTheirRowsAndLists)
{
    const PANELLAYOUT out = ComputePanelLayout(Input(1, 5000));
    // 41 + rows * 23 for the item sections; the lists below their rows.
    const int32_t heights[] = {41 + 3 * 23, 41 + 6 * 23, 41 + 2 * 23, 41 + 4 * 23, 41 + 6 * 23,
                               11 + 30 + 8 * 23 + 100, 11 + 30 + 4 * 23 + 60};
    int32_t y = 0;
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s) {
        EXPECT_EQ(out.Top[s], y) << s;
        y += heights[s];
    }
    EXPECT_EQ(out.ContentHeight, y);
    EXPECT_EQ(out.FrameHeight[0], 30 + 3 * 23);
    EXPECT_EQ(out.FrameHeight[SECTION_MEASURE], 30 + 8 * 23 + 100);
}

// Header and captions taller than the design's (h + caption over 41 at 96
// DPI) grow every section of item rows by the excess, so that its last row
// ends 6 above its frame's bottom; the navigator keeps its height, the lists
// move down below the grown rows.
TEST(ControlLayout, TallCaptionsGrowEverySectionOfRowsByTheirExcess)
{
    // The excess is header + item less the scaled 41: 26 + 21 = 47 gives 6 at 96 DPI, and 39 + 32
    // = 71 gives 9 at 144 DPI, where 41 scales to 61.5 and rounds to 62.
    struct {
        int32_t header, item, dpi, extra;
    } cases[] = {{20, 21, 96, 0}, {26, 15, 96, 0}, {26, 21, 96, 6}, {30, 24, 96, 13},
                 {39, 32, 144, 9}, {36, 30, 144, 4}};
    // Indexed by section. The 0 stands in the navigator's place and is not read, because both
    // loops below leave that section out.
    const int32_t rows[] = {3, 0, 2, 4, 6, 8, 4};
    for (const auto& c : cases) {
        PANELLAYOUTINPUT in = Input(1, 5000, c.dpi);
        in.HeaderHeight = c.header;
        in.ItemHeight = c.item;
        const PANELLAYOUT out = ComputePanelLayout(in);
        const PANELMETRICS m = PanelMetrics(c.dpi, c.dpi);
        EXPECT_EQ(out.RowsExtra, c.extra) << c.header << "+" << c.item;
        EXPECT_EQ(out.FrameHeight[SECTION_NAVIGATOR], m.ClosedHeight + 6 * m.RowHeight);
        for (int s : {0, 2, 3, 4}) {
            const int32_t lastRowEnd = ItemRowOffset(rows[s] - 1, c.header, m) + c.item;
            // With header 26, item 21 and 3 rows the last row ends at 26 + 6 + 46 + 21 = 99; the
            // gap of 6 makes 105 against the usual 99, which is the excess of 6.
            EXPECT_EQ(out.FrameHeight[s], std::max(m.ClosedHeight + rows[s] * m.RowHeight, lastRowEnd + m.RowGap))
                << s;
            EXPECT_EQ(out.Top[s + 1] - out.Top[s], out.FrameHeight[s] + m.SectionExtra - m.ClosedHeight) << s;
        }
        for (int s : {SECTION_MEASURE, SECTION_COUNTER}) {
            const int32_t lastRowEnd = ItemRowOffset(rows[s] - 1, c.header, m) + c.item;
            EXPECT_GE(SectionListOffset(s, out.RowsExtra, m), lastRowEnd + m.RowGap) << s;
            EXPECT_EQ(SectionListOffset(s, out.RowsExtra, m), m.ClosedHeight + rows[s] * m.RowHeight + c.extra) << s;
        }
    }
}

TEST(ControlLayout, AllOpenOnAShortPanelShowsTheScrollBarAndNarrowsTheColumn)
{
    struct {
        int32_t dpi;
        int32_t width;
    } cases[] = {{96, 184}, {144, 276}};
    for (const auto& c : cases) {
        PANELLAYOUTINPUT in = Input(1, 300, c.dpi);
        in.ScrollPos = 50;
        const PANELLAYOUT out = ComputePanelLayout(in);
        EXPECT_EQ(out.ShowScrollBar, 1);
        EXPECT_EQ(out.Width, c.width);
        // The range is the whole content height, not the content less the visible part; the
        // largest position is checked in the next test.
        EXPECT_EQ(out.ScrollRange, out.ContentHeight);
        EXPECT_EQ(out.ScrollPos, 50);
        EXPECT_EQ(out.Top[0], -50);
    }
}

TEST(ControlLayout, ScrollPositionStaysWithinTheContent)
{
    PANELLAYOUTINPUT in = Input(1, 300);
    in.ScrollPos = 100000;
    const PANELLAYOUT out = ComputePanelLayout(in);
    // The last position puts the end of the content at the bottom edge of the 300 pixel panel.
    EXPECT_EQ(out.ScrollPos, out.ContentHeight - 300);
    in.ScrollPos = -5;
    EXPECT_EQ(ComputePanelLayout(in).ScrollPos, 0);
}

TEST(ControlLayout, StoredOrderPlacesTheSections)
{
    PANELLAYOUTINPUT in = Input(0, 600);
    for (int i = 0; i < CONTROL_SECTION_COUNT; ++i)
        in.Order[i] = 6 - i;
    const PANELLAYOUT out = ComputePanelLayout(in);
    // Order maps a place to a section, while Top is indexed by section. Place 0 holds section 6,
    // so the counter comes first and section 0 ends up at 180.
    EXPECT_EQ(out.Top[SECTION_COUNTER], 0);
    EXPECT_EQ(out.Top[0], 6 * 30);
}

TEST(ControlLayout, AnOrderThatIsNoPermutationFallsBackToTheDefault)
{
    // A repeated 3, a 7 past the end and a negative entry. One bad entry discards the whole stored
    // order; the good entries are not kept in their places.
    const int32_t cases[][CONTROL_SECTION_COUNT] = {
        {0, 1, 2, 3, 3, 5, 6},
        {0, 1, 2, 3, 4, 5, 7},
        {-1, 1, 2, 3, 4, 5, 6},
    };
    for (const auto& stored : cases) {
        int32_t order[CONTROL_SECTION_COUNT];
        ResolveSectionOrder(stored, order);
        for (int i = 0; i < CONTROL_SECTION_COUNT; ++i)
            EXPECT_EQ(order[i], i);
    }
    const int32_t shuffled[CONTROL_SECTION_COUNT] = {3, 0, 6, 1, 5, 2, 4};
    int32_t order[CONTROL_SECTION_COUNT];
    ResolveSectionOrder(shuffled, order);
    EXPECT_TRUE(std::equal(order, order + CONTROL_SECTION_COUNT, shuffled));
}

TEST(ControlLayout, ListHeightCountsHeaderRowsAndFrameWithClampedRows)
{
    EXPECT_EQ(ListHeightForRows(5, 20, 17, 4), 20 + 5 * 17 + 4);
    EXPECT_EQ(ListHeightForRows(0, 20, 17, 4), 20 + 17 + 4);
    EXPECT_EQ(ListHeightForRows(-3, 20, 17, 4), 20 + 17 + 4);
    // The row count is held between 1 and 1000. Unclamped, 17 * 2^30 would not fit in 32 bits.
    EXPECT_EQ(ListHeightForRows(1 << 30, 20, 17, 4), 20 + 1000 * 17 + 4);
}

TEST(ControlLayout, ItemRowsFollowTheHeader)
{
    const PANELMETRICS m = PanelMetrics(96, 96);
    EXPECT_EQ(ItemRowOffset(0, 20, m), 26);
    EXPECT_EQ(ItemRowOffset(2, 20, m), 26 + 46);
}

}  // namespace

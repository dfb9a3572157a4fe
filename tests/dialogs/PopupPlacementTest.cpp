// Where the measurement popups open and when they close: the anchors of the
// five placements, the clamp into the pointer's monitor, the close-on-leave
// test at each grace distance, and the picker's size by the screen DPI.
#include "dialogs/PopupPlacement.h"

#include "app/ZurazuzApp.h"
#include "dialogs/LengthSelectDlg.h"
#include "dialogs/PickerButton.h"
#include "tests/support/RectTestUtil.h"

#include <QCursor>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

// As with windows, right and bottom are exclusive: the last pixel is (1919, 1079).
const std::vector<RECT> kOneMonitor = {{0, 0, 1920, 1080}};
// A second monitor left of the first, at negative coordinates.
const std::vector<RECT> kTwoMonitors = {{0, 0, 1920, 1080}, {-1280, -200, 0, 824}};

// Half the size is cut to a whole number first and then subtracted: 151 / 2 = 75 and 101 / 2 = 50,
// so the centred popup lands at 500 - 75 = 425 and 400 - 50 = 350. Halving the difference, (1000 -
// 151) / 2, would give 424. The left anchor subtracts the whole width, 500 - 151 = 349, and
// above-left also the whole height, 400 - 101 = 299.
TEST(PopupPlacement, AnchorsHalveTowardZero)
{
    const SIZE odd = {151, 101};
    const POINT cursor = {500, 400};
    EXPECT_EQ(AnchorPosition(ANCHOR_CENTRED, odd, cursor), (POINT{425, 350}));
    EXPECT_EQ(AnchorPosition(ANCHOR_LEFT, odd, cursor), (POINT{349, 350}));
    EXPECT_EQ(AnchorPosition(ANCHOR_ABOVE_LEFT, odd, cursor), (POINT{349, 299}));
    EXPECT_EQ(AnchorPosition(ANCHOR_BELOW_RIGHT, odd, cursor), cursor);
    // Toward zero, not toward minus infinity, for a cursor left of the origin.
    EXPECT_EQ(AnchorPosition(ANCHOR_CENTRED, odd, POINT{-1, -1}), (POINT{-76, -51}));
}

struct CLAMPCASE {
    const char* what;
    POPUPANCHOR anchor;
    SIZE size;
    POINT cursor;
    // Null stands for an empty monitor list, with which the anchor position is returned unclamped.
    const std::vector<RECT>* monitors;
    POINT expected;
};

TEST(PopupPlacement, ClampTable)
{
    // The popup keeps 10 pixels from the edges of the monitor that holds the cursor. At the right
    // edge the anchor gives 1910 - 75 = 1835, whose right side 1986 passes 1910, so x becomes 1920
    // - 151 - 10 = 1759. The oversized popup starts at 960 - 1000 = -40, is pushed to 10 by the
    // left test, then to 1920 - 2000 - 10 = -90 by the right one. A cursor at x 1920 is on no
    // monitor, so 1920 - 75 = 1845 stays.
    const CLAMPCASE cases[] = {
        {"fits: not moved", ANCHOR_CENTRED, {151, 101}, {500, 400}, &kOneMonitor, {425, 350}},
        {"right edge", ANCHOR_CENTRED, {151, 101}, {1910, 400}, &kOneMonitor, {1920 - 151 - 10, 350}},
        {"bottom edge", ANCHOR_CENTRED, {151, 101}, {500, 1075}, &kOneMonitor, {425, 1080 - 101 - 10}},
        {"left edge", ANCHOR_CENTRED, {151, 101}, {20, 400}, &kOneMonitor, {10, 350}},
        {"top edge", ANCHOR_CENTRED, {151, 101}, {500, 3}, &kOneMonitor, {425, 10}},
        {"top-left corner", ANCHOR_ABOVE_LEFT, {300, 200}, {5, 5}, &kOneMonitor, {10, 10}},
        {"below right at the corner", ANCHOR_BELOW_RIGHT, {300, 200}, {1900, 1070}, &kOneMonitor, {1610, 870}},
        // Left then right: the right test wins and the popup leaves by the left.
        {"wider than the monitor", ANCHOR_CENTRED, {2000, 1200}, {960, 540}, &kOneMonitor, {-90, -130}},
        {"second monitor, negative", ANCHOR_LEFT, {200, 100}, {-1270, -195}, &kTwoMonitors, {-1270, -190}},
        {"second monitor, its right edge", ANCHOR_BELOW_RIGHT, {200, 100}, {-5, 300}, &kTwoMonitors, {-210, 300}},
        {"cursor on no monitor", ANCHOR_CENTRED, {150, 100}, {3000, 3000}, &kOneMonitor, {2925, 2950}},
        {"cursor on the right edge is off it", ANCHOR_CENTRED, {150, 100}, {1920, 500}, &kOneMonitor, {1845, 450}},
        {"no monitors", ANCHOR_ABOVE_LEFT, {150, 100}, {5, 5}, nullptr, {-145, -95}},
    };
    const std::vector<RECT> none;
    for (const CLAMPCASE& c : cases)
        EXPECT_EQ(PopupPosition(c.anchor, c.size, c.cursor, c.monitors ? *c.monitors : none), c.expected) << c.what;
}

// A dialog opened from a picker keeps clear of it: above-left where the
// monitor leaves room, else the next corner of the picker that does.
TEST(PopupPlacement, ClearOfTheWindowThatHoldsTheCursor)
{
    // Lower than the dialog is tall, so no corner of the picker can offer room.
    const std::vector<RECT> small = {{0, 0, 400, 300}};
    const SIZE dialog = {300, 400};
    // The picker reaches 75 pixels to either side of the cursor and 50 up and down. For the cursor
    // at (100, 80) it spans x 25 to 175 and y 30 to 130: above-left would start at 25 - 300 =
    // -275, so the dialog goes to the right, at x 175, and its y of 30 - 400 is clamped to 10. It
    // still clears the picker, because it begins where the picker ends.
    const struct {
        const char* what;
        POINT cursor;
        const std::vector<RECT>* monitors;
        POINT expected;
    } cases[] = {
        {"room above-left", {960, 540}, &kOneMonitor, {885 - 300, 490 - 400}},
        {"top-left corner: above-right", {100, 80}, &kOneMonitor, {175, 10}},
        {"bottom-left corner: above, kept inside", {100, 1000}, &kOneMonitor, {10, 950 - 400}},
        {"top-right corner: left, kept inside", {1850, 60}, &kOneMonitor, {1775 - 300, 10}},
        {"bottom-right corner", {1900, 1070}, &kOneMonitor, {1825 - 300, 1020 - 400}},
        {"no room anywhere: above-left, clamped", {200, 150}, &small, {10, -110}},
    };
    for (const auto& c : cases) {
        const RECT picker = {c.cursor.x - 75, c.cursor.y - 50, c.cursor.x + 75, c.cursor.y + 50};
        EXPECT_EQ(PositionClearOf(dialog, picker, c.cursor, *c.monitors), c.expected) << c.what;
    }
}

TEST(PopupPlacement, FirstMonitorHoldingTheCursorWins)
{
    // Overlapping monitors (mirrored displays): the first in the list counts.
    const std::vector<RECT> overlapping = {{0, 0, 800, 600}, {0, 0, 1920, 1080}};
    // In the first monitor the popup would end at 900, past 790, so x becomes 800 - 200 - 10 =
    // 590. Taking the second monitor would leave it at 700.
    EXPECT_EQ(PopupPosition(ANCHOR_BELOW_RIGHT, {200, 100}, {700, 100}, overlapping), (POINT{590, 100}));
}

TEST(PopupPlacement, CloseTableJustInsideAndOutsideEachGrace)
{
    const RECT window = {100, 200, 300, 350};  // right and bottom are outside
    // The same probes run for each grace. With 30, for example, x from 70 to 329 and y from 170 to
    // 379 count as inside.
    for (int grace : {POPUP_GRACE_PICKER, POPUP_GRACE_ZOOM, POPUP_GRACE_DRAW_PICKER, POPUP_GRACE_GRID}) {
        const int left = window.left - grace, top = window.top - grace;
        const int right = window.right + grace, bottom = window.bottom + grace;
        const int midX = 200, midY = 275;
        // Edge probes vary one coordinate and hold the other at the middle, so a wrong side shows
        // by itself. The corner probes require a plain grown rectangle: its far corners are still
        // inside, though they are further from the window than the grace measured straight out.
        struct {
            POINT p;
            bool outside;
        } probes[] = {
            {{left, midY}, false},      {{left - 1, midY}, true},  {{right - 1, midY}, false},
            {{right, midY}, true},      {{midX, top}, false},      {{midX, top - 1}, true},
            {{midX, bottom - 1}, false}, {{midX, bottom}, true},   {{left, top}, false},
            {{right - 1, bottom - 1}, false}, {{right, bottom}, true},
        };
        for (const auto& probe : probes)
            EXPECT_EQ(CursorOutsidePopup(probe.p, window, grace), probe.outside)
                << "grace " << grace << " at (" << probe.p.x << ", " << probe.p.y << ")";
    }
}

// Pins the monitor list and the DPI in theApp, so the expected positions do not depend on the
// machine. Tests below change the DPI, which is why TearDown sets it back to 96.
class PlacedWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedMonitors = theApp.m_Monitors;
        theApp.m_Monitors = kOneMonitor;
        theApp.m_DpiKnown = true;
        theApp.m_DpiX = theApp.m_DpiY = 96;
    }
    void TearDown() override
    {
        theApp.m_Monitors = m_SavedMonitors;
        theApp.m_DpiX = theApp.m_DpiY = 96;
    }
    std::vector<RECT> m_SavedMonitors;
};

TEST_F(PlacedWindowTest, PlacementsMoveTheWindowByThePointer)
{
    QWidget window;
    window.setFixedSize(201, 101);
    QCursor::setPos(700, 500);
    // The placements read the pointer themselves, so it must be set first. For 201 x 101 at (700,
    // 500), centring gives 700 - 100 = 600 and 500 - 50 = 450.
    PlacePopupAtCursor(&window);
    EXPECT_EQ(window.pos(), QPoint(600, 450));
    PlacePopupLeftOfCursor(&window);
    EXPECT_EQ(window.pos(), QPoint(499, 450));
    PlacePopupAboveLeftOfCursor(&window);
    EXPECT_EQ(window.pos(), QPoint(499, 399));
    PlacePopupBelowRightOfCursor(&window);
    EXPECT_EQ(window.pos(), QPoint(700, 500));
    // These placements move the window without resizing it, unlike the picker's.
    EXPECT_EQ(window.size(), QSize(201, 101));
    QCursor::setPos(1915, 500);
    PlacePopupBelowRightOfCursor(&window);
    EXPECT_EQ(window.pos(), QPoint(1920 - 201 - 10, 500));
}

TEST_F(PlacedWindowTest, PickerClampsByItsTemplateSizeThenResizes)
{
    QWidget window;
    window.setFixedSize(180, 120);  // the template size
    QCursor::setPos(1915, 500);
    // The order matters: x is 1915 - 90 = 1825, which clamps to 1730 by the 180-pixel width, and
    // only then does the window shrink to 150 x 100. Shrinking first would put it at (1760, 450).
    PlacePickerAtCursor(&window);
    EXPECT_EQ(window.pos(), QPoint(1920 - 180 - 10, 500 - 60));
    EXPECT_EQ(window.size(), QSize(150, 100));
}

TEST_F(PlacedWindowTest, PickerAt144DpiIs225By150WithButtonsOf75)
{
    theApp.m_DpiX = theApp.m_DpiY = 144;
    EXPECT_EQ(DpiScaleX(50), 75);
    EXPECT_EQ(DpiScaleY(100), 150);
    QCursor::setPos(700, 500);
    // Built after the DPI is set, since its size is checked with no later update. At 144 DPI a
    // 50-pixel button scales to 50 * 144 / 96 = 75.
    CLengthSelectDlg picker;
    EXPECT_EQ(picker.size(), QSize(225, 150));
    // Buttons fill rows of three from the left: index 4 is column 1 of row 1, at (75, 75).
    for (int i = 0; i < PICKER_BUTTONS; ++i)
        EXPECT_EQ(picker.Button(i)->geometry(), QRect(75 * (i % 3), 75 * (i / 3), 75, 75)) << i;
}

TEST_F(PlacedWindowTest, DpiScaleRoundsHalvesAwayFromZero)
{
    // Different values for the two axes also show that each scale uses its own DPI.
    theApp.m_DpiX = 120;  // 125 %
    theApp.m_DpiY = 72;
    EXPECT_EQ(DpiScaleX(50), 63);   // 62.5
    EXPECT_EQ(DpiScaleY(50), 38);   // 37.5
    // The negative half is what fixes the rule: adding 0.5 to -62.5 and cutting or flooring would
    // give -62.
    EXPECT_EQ(DpiScaleX(-50), -63);
}

}  // namespace

/*
 * Checks the main window's layout arithmetic with plain numbers and no window. A table of inputs
 * goes through ComputeLayout and the resulting rectangles are compared with hand-worked ones;
 * further tests cover DPI rounding and the divider between two camera images. The last test closes
 * the loop a drag makes: ComputeImageArea gives the area, MoveDivider turns the cursor into an
 * orientation and offset, and ComputeLayout places the images from them.
 */
#include "shell/MainLayout.h"

#include "tests/support/RectTestUtil.h"

#include <gtest/gtest.h>

namespace {

// The rectangle itself is not compared, but in panel or strip this value also makes the test
// expect ShowPanel or ShowStrip to be false.
constexpr RECT kNone = {-1, -1, -1, -1};  // not checked

// Right and bottom edges are exclusive. In the first row the 20-pixel status bar leaves 680 of 700
// rows; a 200-pixel panel, a 130-pixel strip and gaps of 10 leave the image 790 x 540.
struct LayoutCase {
    const char* name;
    LAYOUTINPUT in;
    RECT panel;  // kNone when the panel is hidden
    RECT strip;  // kNone when the strip is hidden
    RECT image1;
    // A positive SplitPos moves the divider left or up from the middle. With width 1000 and offset
    // 50 the centre is 500 - 50 = 450, so the 10-pixel gap runs from 445 to 455.
    RECT image2;  // kNone with one camera
};

// Client W x H, status bar S, dpi, MenuLR, TNTB, TNPriority, Flg, SplitPos, ShowMenu, ShowThumbnail, two cameras.
constexpr LayoutCase kCases[] = {
    {"defaults at 96 DPI", {1000, 700, 20, 96, 96, 0, 0, 0, 1, 0, 1, 1, 0},
     {800, 0, 1000, 680}, {0, 550, 790, 680}, {0, 0, 790, 540}, kNone},
    {"144 DPI scales the design sizes", {1500, 1000, 30, 144, 144, 0, 0, 0, 1, 0, 1, 1, 0},
     {1200, 0, 1500, 970}, {0, 775, 1185, 970}, {0, 0, 1185, 760}, kNone},
    {"MenuLR and TNTB at 144 DPI", {1500, 1000, 30, 144, 144, 1, 1, 0, 1, 0, 1, 1, 0},
     {0, 0, 300, 970}, {315, 0, 1500, 195}, {315, 210, 1500, 970}, kNone},
    {"TNPriority: strip over the full width", {1000, 700, 20, 96, 96, 0, 0, 1, 1, 0, 1, 1, 0},
     {800, 0, 1000, 540}, {0, 550, 1000, 680}, {0, 0, 790, 540}, kNone},
    {"TNPriority with the strip at the top", {1000, 700, 20, 96, 96, 0, 1, 1, 1, 0, 1, 1, 0},
     {800, 140, 1000, 680}, {0, 0, 1000, 130}, {0, 140, 790, 680}, kNone},
    {"TNPriority with the panel at the left", {1000, 700, 20, 96, 96, 1, 0, 1, 1, 0, 1, 1, 0},
     {0, 0, 200, 540}, {0, 550, 1000, 680}, {210, 0, 1000, 540}, kNone},
    {"panel hidden", {1000, 700, 20, 96, 96, 1, 0, 0, 1, 0, 0, 1, 0},
     kNone, {0, 550, 1000, 680}, {0, 0, 1000, 540}, kNone},
    {"strip hidden", {1000, 700, 20, 96, 96, 0, 1, 0, 1, 0, 1, 0, 0},
     {800, 0, 1000, 680}, kNone, {0, 0, 790, 680}, kNone},
    {"both hidden: the image fills the client above the status bar", {1000, 700, 20, 144, 144, 1, 1, 1, 1, 0, 0, 0, 0},
     kNone, kNone, {0, 0, 1000, 680}, kNone},
    {"vertical divider with an offset", {1000, 700, 20, 96, 96, 0, 0, 0, 1, 50, 0, 0, 1},
     kNone, kNone, {0, 0, 445, 680}, {455, 0, 1000, 680}},
    {"horizontal divider with a negative offset", {1000, 700, 20, 96, 96, 0, 0, 0, 0, -40, 0, 0, 1},
     kNone, kNone, {0, 0, 1000, 375}, {0, 385, 1000, 680}},
    {"two cameras beside panel and strip", {1000, 700, 20, 96, 96, 1, 1, 0, 1, 0, 1, 1, 1},
     {0, 0, 200, 680}, {210, 0, 1000, 130}, {210, 140, 600, 680}, {610, 140, 1000, 680}},
    {"odd width: the half rounds toward zero", {1001, 700, 20, 96, 96, 0, 0, 0, 1, 0, 0, 0, 1},
     kNone, kNone, {0, 0, 495, 680}, {505, 0, 1000, 680}},
    {"an offset past the right end is limited", {1000, 700, 20, 96, 96, 0, 0, 0, 1, 10000, 0, 0, 1},
     kNone, kNone, {0, 0, 0, 680}, {10, 0, 1000, 680}},
    {"an offset past the left end is limited", {1000, 700, 20, 96, 96, 0, 0, 0, 1, -10000, 0, 0, 1},
     kNone, kNone, {0, 0, 990, 680}, {1000, 0, 1000, 680}},
    {"an offset past the bottom is limited", {1000, 700, 20, 96, 96, 0, 0, 0, 0, -900, 0, 0, 1},
     kNone, kNone, {0, 0, 1000, 670}, {0, 680, 1000, 680}},
    {"a client narrower than the design sizes", {100, 100, 20, 96, 96, 0, 0, 0, 1, 0, 1, 1, 1},
     {-100, 0, 100, 80}, {0, -50, 0, 80}, {0, 0, 0, 0}, {10, 0, 10, 0}},
};

TEST(MainLayout, TableOfCases)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const MAINLAYOUT out = ComputeLayout(c.in);
        EXPECT_EQ(out.StatusBar, (RECT{0, c.in.ClientHeight - c.in.StatusHeight, c.in.ClientWidth, c.in.ClientHeight}));
        EXPECT_EQ(out.ShowPanel, !(c.panel == kNone));
        EXPECT_EQ(out.ShowStrip, !(c.strip == kNone));
        if (out.ShowPanel) {
            EXPECT_EQ(out.Panel, c.panel);
        }
        if (out.ShowStrip) {
            EXPECT_EQ(out.Strip, c.strip);
        }
        EXPECT_EQ(out.Image[0], c.image1);
        // With one camera the second rectangle is not compared; the order check below still covers
        // it.
        if (c.in.TwoCameraMode) {
            EXPECT_EQ(out.Image[1], c.image2);
        }
        // Hidden parts are included, so no rectangle may be inverted even when the client is too
        // small. In the last row the images shrink to zero size instead.
        for (const RECT& r : {out.Panel, out.Strip, out.ImageArea, out.Image[0], out.Image[1]}) {
            EXPECT_LE(r.left, r.right);
            EXPECT_LE(r.top, r.bottom);
        }
    }
}

TEST(MainLayout, ImageAreaIsTheUnionOfTheWindowsAndTheGap)
{
    LAYOUTINPUT in = {1280, 900, 24, 120, 120, 1, 0, 1, 1, 37, 1, 1, 1};
    const MAINLAYOUT out = ComputeLayout(in);
    EXPECT_EQ(ComputeImageArea(in), out.ImageArea);
    EXPECT_EQ(out.Image[0].left, out.ImageArea.left);
    // The gap between the images stays 10 pixels at 120 DPI; it is not scaled.
    EXPECT_EQ(out.Image[1].left - out.Image[0].right, 10);
    EXPECT_LE(out.Image[1].right, out.ImageArea.right);
    // One pixel may be left over when the width is odd, as in the 1001-pixel row, where the second
    // image ends at 1000.
    EXPECT_GE(out.Image[1].right, out.ImageArea.right - 1);
}

TEST(MainLayout, ScaleDpiRoundsAsMulDiv)
{
    EXPECT_EQ(ScaleDpi(200, 144), 300);
    EXPECT_EQ(ScaleDpi(35, 120), 44);   // 43.75
    EXPECT_EQ(ScaleDpi(30, 120), 38);   // 37.5 rounds up
    // Halves round away from zero: -37.5 becomes -38, mirroring the positive case.
    EXPECT_EQ(ScaleDpi(-30, 120), -38);
}

struct DragCase {
    const char* name;
    POINT previous, cursor;
    // Orientation before the move: 1 is a vertical divider, 0 a horizontal one.
    int32_t flg;
    DIVIDERSTATE expected;
};

TEST(MainLayout, DividerFollowsTheDragDirection)
{
    // The left edge is not zero, so an offset that ignored it would fail. In the first case 400 -
    // (530 - 210) gives 80.
    const RECT area = {210, 0, 1010, 600};  // w 800, h 600
    const DragCase cases[] = {
        {"mostly sideways turns a horizontal divider vertical", {500, 300}, {530, 310}, 0, {1, 400 - 530 + 210}},
        {"mostly up or down turns a vertical divider horizontal", {500, 300}, {505, 260}, 1, {0, 300 - 260 + 0}},
        {"an equal move keeps a vertical divider", {500, 300}, {510, 310}, 1, {1, 400 - 510 + 210}},
        {"an equal move keeps a horizontal divider", {500, 300}, {490, 290}, 0, {0, 300 - 290}},
        {"no move keeps the orientation", {500, 300}, {500, 300}, 0, {0, 0}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cursor comes before the previous point here, the reverse of DragCase; both are
        // POINTs, so a swap would still compile.
        const DIVIDERSTATE s = MoveDivider(area, c.cursor, c.previous, c.flg);
        EXPECT_EQ(s.Flg, c.expected.Flg);
        EXPECT_EQ(s.SplitPos, c.expected.SplitPos);
    }
}

TEST(MainLayout, DividerGapIsCentredOnTheCursor)
{
    LAYOUTINPUT in = {1000, 700, 20, 96, 96, 0, 0, 0, 1, 0, 0, 0, 1};
    // The move is 100 sideways against 5 up, so the divider turns vertical with offset 500 - 300 =
    // 200. The layout then centres the gap on x = 300, from 295 to 305.
    const DIVIDERSTATE s = MoveDivider(ComputeImageArea(in), {300, 200}, {200, 205}, 0);
    in.Flg = s.Flg;
    in.SplitPos = s.SplitPos;
    const MAINLAYOUT out = ComputeLayout(in);
    EXPECT_EQ(out.Image[0].right, 295);
    EXPECT_EQ(out.Image[1].left, 305);
    // The drag rectangle spans both images and the gap, here the whole client above the status
    // bar.
    EXPECT_EQ(DividerDragRect(out), (RECT{0, 0, 1000, 680}));
}

}  // namespace

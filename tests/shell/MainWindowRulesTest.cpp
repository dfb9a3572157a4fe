// The small rules of the main window: zoom steps, status-bar panes, the
// full-screen geometry and the placement of a stored window rectangle.
#include "shell/FullScreen.h"
#include "shell/MainStatusBar.h"
#include "shell/WindowPlacement.h"
#include "app/ZoomCycle.h"

#include "tests/support/RectTestUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(ZoomCycle, ForwardAndBackwardFromEveryStep)
{
    struct Step {
        int32_t zoom, next, previous;
    };
    const Step steps[] = {
        {0, 50, 1600},   {50, 100, 0},     {100, 200, 50},  {200, 400, 100}, {400, 800, 200},
        {800, 1600, 400}, {1600, 0, 800},  {75, 100, 50},   {150, 200, 100}, {1000, 1600, 800},
        {3200, 0, 3200}, {-10, -10, 1600},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.zoom);
        EXPECT_EQ(NextZoom(s.zoom), s.next);
        EXPECT_EQ(PreviousZoom(s.zoom), s.previous);
    }
    // Seven steps forward, and seven back, come round to the start.
    int32_t forward = 0, backward = 0;
    for (int i = 0; i < 7; ++i) {
        forward = NextZoom(forward);
        backward = PreviousZoom(backward);
    }
    EXPECT_EQ(forward, 0);
    EXPECT_EQ(backward, 0);
}

TEST(ZoomCycle, PaneText)
{
    EXPECT_EQ(ZoomText(0), "Fit");
    EXPECT_EQ(ZoomText(50), "50%");
    EXPECT_EQ(ZoomText(1600), "1600%");
}

TEST(StatusPanes, WidthsScaleWithTheScreen)
{
    EXPECT_EQ(StatusPaneWidth(PANE_CALIBRATION, 96), 100);
    EXPECT_EQ(StatusPaneWidth(PANE_CALIBRATION, 144), 150);
    EXPECT_EQ(StatusPaneWidth(PANE_FULLSCREEN, 144), 90);

    RECT rects[STATUS_PANE_COUNT];
    StatusPaneRects(1200, 22, 144, rects);
    EXPECT_EQ(rects[0].left, 0);
    EXPECT_EQ(rects[STATUS_PANE_COUNT - 1].right, 1200);
    for (int i = 1; i < STATUS_PANE_COUNT; ++i) {
        EXPECT_EQ(rects[i].left, rects[i - 1].right);
        EXPECT_EQ(rects[i].right - rects[i].left, StatusPaneWidth(i, 144) + STATUS_PANE_BORDER);
    }
    // Pane 0 stretches; in a bar too narrow it shrinks to nothing.
    StatusPaneRects(100, 22, 96, rects);
    EXPECT_EQ(rects[0].right, 0);
}

// A bar narrower than its fixed panes gives way with the calibration pane
// first, then with the camera pane and the other panes no click works on,
// and keeps the panel, strip, zoom and full-screen panes whole.
TEST(StatusPanes, ANarrowBarKeepsThePanesAClickWorksOn)
{
    const int32_t fixed = StatusBarFixedWidth(96);
    const int clickable[] = {PANE_MENU, PANE_THUMBNAIL, PANE_ZOOM, PANE_FULLSCREEN};
    int32_t clickableWidth = 0;
    for (int pane : clickable)
        clickableWidth += StatusPaneWidth(pane, 96) + STATUS_PANE_BORDER;
    const struct {
        int32_t width;
        int32_t hint, calibration, camera, y;  // their widths
    } cases[] = {
        {fixed + 40, 40, 108, 38, 43},
        {fixed, 0, 108, 38, 43},
        {fixed - 50, 0, 58, 38, 43},
        {fixed - 120, 0, 0, 26, 43},
        {clickableWidth, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        RECT rects[STATUS_PANE_COUNT];
        StatusPaneRects(c.width, 22, 96, rects);
        EXPECT_EQ(rects[0].left, 0);
        for (int i = 1; i < STATUS_PANE_COUNT; ++i)
            EXPECT_EQ(rects[i].left, rects[i - 1].right) << c.width;
        EXPECT_EQ(rects[STATUS_PANE_COUNT - 1].right, c.width);
        const auto widthOf = [&rects](int pane) { return rects[pane].right - rects[pane].left; };
        EXPECT_EQ(widthOf(PANE_HINT), c.hint) << c.width;
        EXPECT_EQ(widthOf(PANE_CALIBRATION), c.calibration) << c.width;
        EXPECT_EQ(widthOf(PANE_CAMERA), c.camera) << c.width;
        EXPECT_EQ(widthOf(PANE_Y), c.y) << c.width;
        for (int pane : clickable)
            EXPECT_EQ(widthOf(pane), StatusPaneWidth(pane, 96) + STATUS_PANE_BORDER) << c.width << " " << pane;
    }
}

TEST(StatusPanes, HitTest)
{
    RECT rects[STATUS_PANE_COUNT];
    StatusPaneRects(1000, 22, 96, rects);
    for (int i = 0; i < STATUS_PANE_COUNT; ++i) {
        EXPECT_EQ(StatusPaneAt(rects, {rects[i].left, 5}), i);
        EXPECT_EQ(StatusPaneAt(rects, {rects[i].right - 1, 21}), i);
    }
    EXPECT_EQ(StatusPaneAt(rects, {1000, 5}), -1);
    EXPECT_EQ(StatusPaneAt(rects, {10, 22}), -1);
}

TEST(FullScreen, MonitorUnderTheCursorElseTheNearest)
{
    const std::vector<RECT> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    EXPECT_EQ(PickFullScreenMonitor(monitors, {100, 100}), 0);
    EXPECT_EQ(PickFullScreenMonitor(monitors, {2000, 500}), 1);
    EXPECT_EQ(PickFullScreenMonitor(monitors, {1920, 0}), 1);
    // Off every monitor (one plugged in after start-up): the nearest.
    EXPECT_EQ(PickFullScreenMonitor(monitors, {3500, 1050}), 1);
    EXPECT_EQ(PickFullScreenMonitor(monitors, {-400, 1200}), 0);
    EXPECT_EQ(PickFullScreenMonitor({}, {0, 0}), -1);
}

TEST(FullScreen, StatusBarBelowTheScreenSlidesIn)
{
    const RECT monitor = {1920, 0, 3200, 1024};
    const RECT full = FullScreenFrame(monitor, 22);
    EXPECT_EQ(full, (RECT{1920, 0, 3200, 1046}));

    const RECT zone = SlideHotZone(monitor, 22);
    EXPECT_EQ(zone, (RECT{1920, 1002, 3200, 1024}));
    EXPECT_EQ(SlideAction(zone, {2500, 1010}, false), SLIDE_SHOW);
    EXPECT_EQ(SlideAction(zone, {2500, 1010}, true), SLIDE_NONE);
    EXPECT_EQ(SlideAction(zone, {2500, 900}, true), SLIDE_HIDE);
    EXPECT_EQ(SlideAction(zone, {2500, 900}, false), SLIDE_NONE);
    EXPECT_EQ(SlideAction(zone, {100, 1010}, false), SLIDE_NONE);  // another monitor
}

TEST(WindowPlacement, StoredRectangleIsKeptOnScreenAndMovedOnOtherwise)
{
    const std::vector<RECT> monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    const RECT primary = monitors[0];
    const RECT current = {100, 100, 1124, 868};
    // On a monitor, or partly on one: kept as stored.
    EXPECT_EQ(PlaceOnScreen({2000, 50, 3000, 800}, current, monitors, primary), (RECT{2000, 50, 3000, 800}));
    EXPECT_EQ(PlaceOnScreen({-500, -50, 100, 500}, current, monitors, primary), (RECT{-500, -50, 100, 500}));
    // Off every monitor (one that was unplugged): onto the primary one.
    EXPECT_EQ(PlaceOnScreen({4000, 100, 5000, 900}, current, monitors, primary), (RECT{0, 0, 1000, 800}));
    EXPECT_EQ(PlaceOnScreen({-3000, -3000, 1000, -2000}, current, monitors, primary), (RECT{0, 0, 1920, 1000}));
    // No area: the current size at the stored place.
    EXPECT_EQ(PlaceOnScreen({10, 20, 10, 5}, current, monitors, primary), (RECT{10, 20, 1034, 788}));
    // No monitors known: nothing to check against.
    EXPECT_EQ(PlaceOnScreen({4000, 100, 5000, 900}, current, {}, primary), (RECT{4000, 100, 5000, 900}));

    // Edges at the ends of the integer range, as a damaged or edited file may
    // hold them: a size that does not fit is no size, and a rectangle whose
    // far edge would not fit lies on no monitor.
    constexpr int32_t lo = INT32_MIN;
    constexpr int32_t hi = INT32_MAX;
    EXPECT_EQ(PlaceOnScreen({lo, lo, hi, hi}, current, monitors, primary), (RECT{0, 0, 1024, 768}));
    EXPECT_EQ(PlaceOnScreen({lo, 0, hi, 800}, current, {}, primary), (RECT{lo, 0, lo + 1024, 768}));
    EXPECT_EQ(PlaceOnScreen({hi - 10, 0, hi - 10, 800}, current, monitors, primary), (RECT{0, 0, 1024, 768}));
    EXPECT_EQ(PlaceOnScreen({hi - 10, 0, hi - 10, 800}, current, {}, primary), current);
    EXPECT_EQ(PlaceOnScreen({lo, 0, lo + 500, 400}, current, monitors, primary), (RECT{0, 0, 500, 400}));
}

}  // namespace

/*
 * Pure geometry for full-screen mode: picks a monitor by its distance from the cursor, derives the
 * layout frame and the hot zone from a rectangle, and turns cursor position and slid state into an
 * action. Nothing is stored here; the caller keeps the state.
 */
#include "shell/FullScreen.h"

#include "shell/MainLayout.h"

#include <algorithm>
#include <cstdint>

namespace {

// Squared distance from p to the nearest point of r.
int64_t DistanceSquared(const RECT& r, POINT p)
{
    // right is exclusive, hence the - 1: with left 0 and right 1920, a cursor at x 1920 is 1 pixel
    // away, not 0.
    const int64_t dx = p.x < r.left ? r.left - p.x : (p.x >= r.right ? p.x - (r.right - 1) : 0);
    const int64_t dy = p.y < r.top ? r.top - p.y : (p.y >= r.bottom ? p.y - (r.bottom - 1) : 0);
    return dx * dx + dy * dy;
}

}  // namespace

int PickFullScreenMonitor(const std::vector<RECT>& monitors, POINT cursor)
{
    int best = -1;
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int64_t d = DistanceSquared(monitors[i], cursor);
        // Strictly less, so the first of equally near monitors wins.
        if (d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

RECT FullScreenFrame(const RECT& monitor, int32_t statusHeight)
{
    return {monitor.left, monitor.top, monitor.right, monitor.bottom + statusHeight};
}

RECT SlideHotZone(const RECT& monitor, int32_t height)
{
    return {monitor.left, monitor.bottom - height, monitor.right, monitor.bottom};
}

SLIDEACTION SlideAction(const RECT& hotZone, POINT cursor, bool slid)
{
    const bool inside = PointInRect(hotZone, cursor);
    if (inside && !slid)
        return SLIDE_SHOW;
    if (!inside && slid)
        return SLIDE_HIDE;
    return SLIDE_NONE;
}

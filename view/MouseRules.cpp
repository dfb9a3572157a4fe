/*
 * Answers mouse questions by plain arithmetic on its arguments and keeps no state between calls.
 * Grabbing and dragging a calibration are two halves of one gesture: CalibrationHandleAt yields a
 * handle number and, for the scale bar, the offset from its anchor, and DragCalibrationHandle
 * expects that same number, with the offset in scale.Grab. The handle numbers are therefore a
 * contract between the two functions.
 */
#include "view/MouseRules.h"

#include "measure/MeasureGeometry.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kHandleHalf = 10;   // the handle boxes are 20 x 20
constexpr int32_t kBarHalf = 5;       // half the height of a bar's grab band
constexpr double kProfileReach = 10.0;

// The bar length in image pixels: length over the length per pixel,
// truncated; 0 when a pixel has no length.
int32_t BarPixels(double length, double perPixel)
{
    if (perPixel == 0.0 || !std::isfinite(length / perPixel))
        return 0;
    // Clamped before the cast, because converting a double outside the int32_t range is undefined.
    const double pixels = length / perPixel;
    return int32_t(std::clamp(pixels, -1e9, 1e9));
}

// Both ends are excluded, so a bar of length 0 leaves an empty range and can't be grabbed.
bool Between(int32_t low, int32_t value, int32_t high)
{
    return low < value && value < high;
}

}  // namespace

SIZEARROW ArrowForAngle(double a)
{
    if ((a >= 23 && a < 68) || (a >= 203 && a < 248))
        return SIZEARROW::NESW;
    if ((a >= 68 && a < 113) || (a >= 248 && a < 293))
        return SIZEARROW::NS;
    if ((a >= 113 && a < 158) || (a >= 293 && a < 338))
        return SIZEARROW::NWSE;
    // Takes the sector around 0 degrees, which wraps from 338 through 360 to 23.
    return SIZEARROW::WE;
}

SIZEARROW DirectionArrow(DPOINT from, DPOINT to)
{
    if (from.x == to.x || from.y == to.y)
        return SIZEARROW::None;
    double a = RadiansToDegrees(std::atan2(to.y - from.y, to.x - from.x));
    // Image y grows downward, so the sign of atan2 is turned to count counter-clockwise. From (0,
    // 0) to (10, -10) atan2 gives -45, which becomes 45 and NESW; to (10, 10) it gives 45, which
    // becomes 315 and NWSE.
    a = a >= 0 ? 360 - a : -a;
    return ArrowForAngle(a);
}

HINTIDS HintIds(int32_t state, bool scrollBar, int32_t zoomPercent, bool chainHasObjects, MEASUREKIND kind)
{
    HINTIDS ids = {};
    if (state == 1)
        ids.Left = 3050;
    else if (state != 2)
        ids.Left = scrollBar && zoomPercent != 0 ? 3052 : 3051;
    if (state == 1)
        ids.Right = kind == MK_AREALINE ? 3053 : 3054;
    else if (state == 2)
        ids.Right = 3055;
    else
        ids.Right = chainHasObjects ? 3056 : 3057;
    return ids;
}

// Each listed depth is shifted by 16 minus the depth: a 10-bit sample stored as 65472 reads 65472
// >> 6 = 1023.
int32_t ReadoutShift(int32_t sensorDepth)
{
    switch (sensorDepth) {
    case 10:
        return 6;
    case 12:
        return 4;
    case 13:
        return 3;
    case 14:
        return 2;
    default:
        return 0;
    }
}

bool InHandleBox(POINT centre, POINT q)
{
    return centre.x - kHandleHalf <= q.x && q.x < centre.x + kHandleHalf && centre.y - kHandleHalf <= q.y &&
           q.y < centre.y + kHandleHalf;
}

int32_t CalibrationHandleAt(const SCALEPARAM& scale, bool showCross, bool showBar, POINT q, POINT* grab)
{
    int32_t handle = -1;
    if (showCross) {
        const int32_t x = scale.Pos.x, y = scale.Pos.y;
        const POINT boxes[] = {{x, y},
                               {x - scale.Size.left, y},
                               {x + scale.Size.right, y},
                               {x, y - scale.Size.top},
                               {x, y + scale.Size.bottom}};
        for (int32_t i = 0; i < 5; ++i)
            if (InHandleBox(boxes[i], q))
                handle = i;
    }
    if (!showBar || handle >= 0)
        return handle;
    const int32_t ax = scale.Scale.Pos.x, ay = scale.Scale.Pos.y;
    const int32_t lx = BarPixels(scale.Scale.Size.x, ScaleXPerPixel(scale));
    const int32_t ly = BarPixels(scale.Scale.Size.y, ScaleYPerPixel(scale));
    POINT offset = {};
    // The bar runs left from its anchor. Grabbed at x 150 with the anchor at 200, the offset is
    // -50, so a drag to 170 puts the anchor at 220.
    if (Between(ax - lx, q.x, ax) && Between(ay - kBarHalf, q.y, ay + kBarHalf)) {
        handle = 10;
        offset = {q.x - ax, 0};
    }
    // Near the corner both bands can match; this later test then replaces the offset of the
    // horizontal one.
    if (scale.Scale.Type == 1 && Between(ax - kBarHalf, q.x, ax + kBarHalf) && Between(ay - ly, q.y, ay)) {
        handle = 10;
        offset = {0, q.y - ay};
    }
    if (handle == 10 && grab)
        *grab = offset;
    return handle;
}

void DragCalibrationHandle(SCALEPARAM& scale, int32_t handle, POINT q)
{
    const int32_t x = scale.Pos.x, y = scale.Pos.y;
    switch (handle) {
    case 0:
        scale.Pos = q;
        break;
    case 1:
        scale.Size.left = x - q.x;
        break;
    case 2:
        scale.Size.right = q.x - x;
        break;
    case 3:
        scale.Size.top = y - q.y;
        break;
    case 4:
        scale.Size.bottom = q.y - y;
        break;
    case 10:
        scale.Scale.Pos = {q.x - scale.Grab.x, q.y - scale.Grab.y};
        break;
    default:
        return;
    }
    // Runs after a move of the cross or bar too. An arm of 20 is the shortest whose end box, 10 to
    // each side, doesn't overlap the centre box; dragging past the centre gives a negative reach,
    // which is raised as well.
    for (int32_t* arm : {&scale.Size.left, &scale.Size.top, &scale.Size.right, &scale.Size.bottom})
        *arm = std::max(*arm, MIN_REFERENCE_ARM);
}

int32_t ProfileGrabAt(POINT start, POINT end, POINT q)
{
    const DPOINT p0 = {double(start.x), double(start.y)};
    const DPOINT p1 = {double(end.x), double(end.y)};
    const DPOINT at = {double(q.x), double(q.y)};
    // The ends are tested before the line, and the start before the end, so on a very short line
    // the start wins.
    if (PointDistance(p0, at) < kProfileReach)
        return 0;
    if (PointDistance(p1, at) < kProfileReach)
        return 1;
    double slope = 0, intercept = 0, perpendicular = 0;
    LineEquation(p0, p1, slope, intercept, perpendicular);
    DPOINT foot = {};
    PerpendicularFoot(foot, at, slope, intercept);
    const bool inBox = foot.x >= std::min(p0.x, p1.x) && foot.x <= std::max(p0.x, p1.x) &&
                       foot.y >= std::min(p0.y, p1.y) && foot.y <= std::max(p0.y, p1.y);
    return inBox && PointDistance(foot, at) < kProfileReach ? 2 : -1;
}

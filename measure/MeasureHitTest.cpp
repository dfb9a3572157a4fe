#include "measure/MeasureHitTest.h"

#include "measure/MeasureGeometry.h"

namespace {

// What a kind offers to the hit test, in this order: its rims (one or two
// circles), its points, its label positions, one further point.
struct HITCANDIDATES {
    int8_t circles;      // 1: HitTestCircle; 2: two centres, then two rims
    int8_t points;       // points tested: this many, or n + (points + 10) when below 0
    int8_t labelFirst;   // first label position tested; -1 none
    int8_t labelLast;    // last label position: n + labelLast
    int8_t labelMinN;    // label positions only when n is at least this
    int8_t extraPoint;   // a further point (the rectangle's label); -1 none
};

constexpr int8_t kPlusN = -10;  // points: n + 0
constexpr HITCANDIDATES kCandidates[] = {
    {0, 3, -1, 0, 0, -1},               // 0 distance: P0, P1, label P2
    {1, 0, -1, 0, 0, -1},               // 1 circle
    {0, kPlusN, 2, -1, 3, -1},          // 2 perpendicular: points, labels 2 to n-1
    {0, kPlusN, 1, 0, 0, -1},           // 3 polyline: points, labels 1 to n
    {2, 0, -1, 0, 0, -1},               // 4 two circles
    {0, kPlusN + 1, -1, 0, 0, -1},      // 5 polygon: vertices and label Pn
    {1, 0, -1, 0, 0, -1},               // 6 circle
    {0, kPlusN, -1, 0, 0, 3},           // 7 rectangle: points, label P3
    {0, kPlusN + 1, -1, 0, 0, -1},      // 8 parallelogram: P0 to Pn
    {0, kPlusN, -1, 0, 0, -1},          // 9 three-point angle
    {0, kPlusN + 1, -1, 0, 0, -1},      // 10 two-line angle: P0 to Pn
    {0, 1, -1, 0, 0, -1},               // 11 cross line
    {0, 3, -1, 0, 0, -1},               // 12 scale: P0, P1, handle P2
    {0, 1, -1, 0, 0, -1},               // 13 text
    {0, kPlusN, -1, 0, 0, -1},          // 14 counted points
};
static_assert(sizeof kCandidates / sizeof kCandidates[0] == MK_COUNTPOINTS + 1);

int32_t Grab(CMeasureBase& object, int32_t index)
{
    object.m_GrabbedPoint = index;
    return 1;
}

// The two-circle kind: centre P6 (0), centre P8 (2), rim of P7.x (1), rim
// of P9.x (3).
int32_t HitTwoCircles(CMeasureBase& object, double x, double y, double t)
{
    if (InHitBox(object.Point(6), x, y, t))
        return Grab(object, 0);
    if (InHitBox(object.Point(8), x, y, t))
        return Grab(object, 2);
    if (OnRimBand(object.Point(6), object.Point(7).x, x, y, t))
        return Grab(object, 1);
    if (OnRimBand(object.Point(8), object.Point(9).x, x, y, t))
        return Grab(object, 3);
    return 0;
}

}  // namespace

int32_t HitTestObject(CMeasureBase& object, double x, double y, double tolerance)
{
    if (object.m_Kind < MK_LINE || object.m_Kind > MK_COUNTPOINTS)
        return 0;
    const HITCANDIDATES& c = kCandidates[object.m_Kind];
    if (c.circles == 1)
        return object.HitTestCircle(x, y, tolerance);
    if (c.circles == 2)
        return HitTwoCircles(object, x, y, tolerance);
    const int32_t n = object.m_PointCount;
    const bool labels = c.labelFirst >= 0;
    if (labels)
        object.m_SubIndex = 0;
    const int32_t points = c.points >= 0 ? c.points : n + (c.points - kPlusN);
    for (int32_t i = 0; i < points; ++i)
        if (InHitBox(object.Point(i), x, y, tolerance))
            return Grab(object, i);
    if (labels && n >= c.labelMinN) {
        for (int32_t i = c.labelFirst; i <= n + c.labelLast; ++i) {
            if (InHitBox(object.m_Points2.At(i), x, y, tolerance)) {
                object.m_SubIndex = 1;
                return Grab(object, i);
            }
        }
    }
    if (c.extraPoint >= 0 && InHitBox(object.Point(c.extraPoint), x, y, tolerance))
        return Grab(object, c.extraPoint);
    return 0;
}

/*
 * Measures the angle between two lines, each given by two points. CalcAngleTwoLines gets slope and
 * offset of both from LineEquation and treats parallel, perpendicular and other lines apart. The
 * last case reads the arm ends back from points 4 and 6, so SetArms has to run before the
 * directions are taken.
 */
#include "measure/AngleTwoLine.h"

#include "measure/MeasureGeometry.h"

#include <cmath>

namespace {

// The direction from i to e in degrees, 0 <= direction < 360, counted from
// the x axis with y pointing up.
double LineDirection(DPOINT i, DPOINT e)
{
    if (i.x == e.x)
        return e.y < i.y ? 90.0 : 270.0;
    // From (0, 0) to (-1, -1), up and to the left, the arc tangent is -45 and adding 180 gives
    // 135.
    double direction = RadiansToDegrees(std::atan((e.y - i.y) / (i.x - e.x)));
    if (i.x > e.x)
        direction += 180.0;
    else if (e.y > i.y)
        direction += 360.0;
    return direction;
}

// The end of a line farther from the intersection (the second on a tie).
DPOINT FartherEnd(DPOINT a, DPOINT b, DPOINT intersection)
{
    return PointDistance(a, intersection) > PointDistance(b, intersection) ? a : b;
}

}  // namespace

int32_t CAngleTwoLine::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcAngleTwoLines();
}

DPOINT CAngleTwoLine::Intersection(double s1, double b1, double s2, double b2) const
{
    const DPOINT p0 = Point(0);
    // The vertical cases come first because the slope is then a marker, not a number to calculate
    // with; the offset of a vertical line is its x.
    if (s1 == kSlopeVertical)
        return {p0.x, s2 * p0.x + b2};
    if (s2 == kSlopeVertical)
        return {b2, s1 * b2 + b1};
    if (s1 == kSlopeHorizontal)
        return {(p0.y - b2) / s2, p0.y};
    if (s2 != kSlopeHorizontal) {
        // With s1 = 1, b1 = 0, s2 = 3 and b2 = -4, x is -4 / -2 = 2 and y is 2.
        const double x = (b2 - b1) / (s1 - s2);
        return {x, s1 * x + b1};
    }
    return {(b2 - b1) / s1, b2};
}

void CAngleTwoLine::SetArms(DPOINT intersection)
{
    // When the lines meet in one of the given ends, the farther end still gives the arm a length.
    SetPoint(4, FartherEnd(Point(0), Point(1), intersection));
    SetPoint(5, intersection);
    SetPoint(6, FartherEnd(Point(2), Point(3), intersection));
}

int32_t CAngleTwoLine::CalcAngleTwoLines()
{
    double s1 = 0.0, b1 = 0.0, p1 = 0.0, s2 = 0.0, b2 = 0.0, p2 = 0.0;
    LineEquation(Point(0), Point(1), s1, b1, p1);
    LineEquation(Point(2), Point(3), s2, b2, p2);
    // Equal slopes are taken out first, as Intersection would divide by s1 - s2 = 0.
    if (s1 == s2) {
        DPOINT mean = {};
        for (int32_t i = 0; i < 4; ++i) {
            mean.x += Point(i).x / 4.0;
            mean.y += Point(i).y / 4.0;
        }
        SetPoint(4, mean);
        SetPoint(5, mean);
        SetPoint(6, mean);
        SetResult(0, 0.0);
    } else if (s1 == p2) {
        if (s1 == kSlopeVertical || s1 == kSlopeHorizontal)
            SetArms(s1 == kSlopeVertical ? DPOINT{b1, b2} : DPOINT{b2, b1});
        else
            SetArms(Intersection(s1, b1, s2, b2));
        SetResult(0, 90.0);
    } else {
        const DPOINT intersection = Intersection(s1, b1, s2, b2);
        SetArms(intersection);
        SetResult(0, AngleBetween(LineDirection(intersection, Point(4)), LineDirection(intersection, Point(6))));
    }
    UpdateRows();
    return 1;
}

bool CAngleTwoLine::RowText(int32_t /*k*/, ROWTEXT& text) const
{
    return ValueRow(text, 3150, Result(0), AngleUnit());
}

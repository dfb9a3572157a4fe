/*
 * Computes a rectangle's area from two opposite corners or from one side and a point on the
 * opposite side. CalcRectArea picks the case by the used point count, and OppositeCorners supplies
 * the missing corners for the second.
 */
#include "measure/AreaRect.h"

#include "measure/MeasureGeometry.h"

#include <cmath>

int32_t CAreaRect::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcRectArea();
}

void CAreaRect::OppositeCorners(DPOINT& c0, DPOINT& c1) const
{
    const DPOINT p0 = Point(0), p1 = Point(1), p2 = Point(2);
    double slope = 0.0, intercept = 0.0, perpendicular = 0.0;
    LineEquation(p0, p1, slope, intercept, perpendicular);
    // A vertical side has no finite slope and a horizontal one no finite perpendicular, so both
    // cases read the corners straight from the coordinates.
    if (slope == kSlopeVertical) {
        c0 = {p2.x, p0.y};
        c1 = {p2.x, p1.y};
    } else if (slope == kSlopeHorizontal) {
        c0 = {p0.x, p2.y};
        c1 = {p1.x, p2.y};
    } else {
        // For P0 (0,0), P1 (2,2), P2 (0,2) the slope is 1 and b2 is 2, giving c0 (-1,1) and c1
        // (1,3).
        const double b2 = p2.y - slope * p2.x;
        c0.x = (b2 - (p0.y - perpendicular * p0.x)) / (perpendicular - slope);
        c1.x = (b2 - (p1.y - perpendicular * p1.x)) / (perpendicular - slope);
        c0.y = slope * c0.x + b2;
        c1.y = slope * c1.x + b2;
    }
}

int32_t CAreaRect::CalcRectArea()
{
    const int32_t n = UsedPointCount();
    const DPOINT p0 = Point(0), p1 = Point(1);
    if (n == 2) {
        SetResult(0, std::abs((p0.y - p1.y) * m_YPerPixel * (p0.x - p1.x) * m_XPerPixel));
        // A stored count one below the used count means the last point is still being placed.
        if (m_PointCount == 1)
            SetPoint(3, MidPoint(p0, p1));
    } else if (n == 3) {
        DPOINT c0, c1;
        OppositeCorners(c0, c1);
        SetResult(0, ScaledLength(p0, p1, m_XPerPixel, m_YPerPixel) *
                         ScaledLength(p0, c0, m_XPerPixel, m_YPerPixel));
        if (m_PointCount == 2)
            SetPoint(3, {(p0.x + p1.x + c0.x + c1.x) / 4.0, (p0.y + p1.y + c0.y + c1.y) / 4.0});
    }
    UpdateRows();
    return 1;
}

bool CAreaRect::RowText(int32_t /*k*/, ROWTEXT& text) const
{
    return ValueRow(text, 3159, Result(0), AreaUnit());
}

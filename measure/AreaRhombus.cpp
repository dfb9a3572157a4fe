/*
 * Computes a parallelogram's area from three corners with a cross product, so no side or angle is
 * needed.
 */
#include "measure/AreaRhombus.h"

#include "measure/MeasureGeometry.h"

#include <cmath>

int32_t CAreaRhombus::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcRhombusArea();
}

int32_t CAreaRhombus::CalcRhombusArea()
{
    const DPOINT p0 = Point(0), p1 = Point(1), p2 = Point(2);
    if (UsedPointCount() == 3) {
        // P0 (0,0), P1 (4,0), P2 (5,3) give -12; the sign only reflects the drawing direction,
        // hence the abs.
        const double cross = (p0.x - p1.x) * (p2.y - p1.y) - (p0.y - p1.y) * (p2.x - p1.x);
        SetResult(0, std::abs(cross) * m_XPerPixel * m_YPerPixel);
    }
    if (m_PointCount < 3)
        SetPoint(3, MidPoint(p0, p2));
    UpdateRows();
    return 1;
}

bool CAreaRhombus::RowText(int32_t /*k*/, ROWTEXT& text) const
{
    return ValueRow(text, 3160, Result(0), AreaUnit());
}

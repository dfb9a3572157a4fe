/*
 * Derives two circles from six rim points, then their diameters and centre distance. The circles
 * are fitted only during creation; afterwards the stored centres and radii are the input, so later
 * changes to those are kept.
 */
#include "measure/LengthTwoCircle.h"

#include "measure/MeasureGeometry.h"

#include <cmath>

int32_t CLengthTwoCircle::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcTwoCircles();
}

int32_t CLengthTwoCircle::CalcTwoCircles()
{
    if (m_Id == 0) {
        for (int32_t circle = 0; circle < 2; ++circle) {
            const int32_t rim = circle * 3;
            DPOINT centre = Point(rim);
            double radius = 0.0;
            CircleFromThreePoints(Point(rim), Point(rim + 1), Point(rim + 2), centre, radius);
            SetPoint(6 + circle * 2, centre);
            SetPoint(7 + circle * 2, {radius, radius});
        }
    }
    // Lengths per pixel of 0.2 and 0.8 give a factor of 0.4, so a radius of 10 pixels becomes a
    // diameter of 8.
    const double k = std::sqrt(m_XPerPixel * m_YPerPixel);
    SetResult(0, k * 2.0 * Point(7).x);
    SetResult(1, k * 2.0 * Point(9).x);
    SetResult(2, k * PointDistance(Point(6), Point(8)));
    UpdateRows();
    return 1;
}

bool CLengthTwoCircle::RowText(int32_t k, ROWTEXT& text) const
{
    if (k < 0 || k > 2)
        return false;
    return ValueRow(text, k == 2 ? 3237 : 3153, Result(k), LengthUnit());
}

/*
 * Measures the angle at a vertex by turning both arms into directions and taking the angle between
 * them, kept as result 0 for RowText.
 */
#include "measure/AngleTrigone.h"

#include "measure/MeasureGeometry.h"

#include <cmath>

namespace {

// The direction of an arm in degrees, taken into (0, 360].
double ArmDirection(DPOINT end, DPOINT vertex)
{
    const double degrees = RadiansToDegrees(std::atan2(end.y - vertex.y, vertex.x - end.x));
    // An arm towards smaller x gives 0 and so 360, one towards larger x gives 180.
    return degrees >= 0.0 ? 360.0 - degrees : -degrees;
}

}  // namespace

int32_t CAngleTrigone::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcAngle3Points();
}

int32_t CAngleTrigone::CalcAngle3Points()
{
    const double a = ArmDirection(Point(0), Point(1));
    const double b = ArmDirection(Point(2), Point(1));
    SetResult(0, AngleBetween(a, b));
    UpdateRows();
    return 1;
}

bool CAngleTrigone::RowText(int32_t /*k*/, ROWTEXT& text) const
{
    return ValueRow(text, 3149, Result(0), AngleUnit());
}

/*
 * Derives radius, diameter, circumference and area of a circle. While m_Id is 0 the circle comes
 * from three points and is stored in P3 and P4; later calculations read the radius back from P4.
 */
#include "measure/LengthCircle.h"

#include "measure/MeasureGeometry.h"

#include <cmath>

int32_t CLengthCircle::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcCircle();
}

int32_t CLengthCircle::CalcCircle()
{
    double radius = 0.0;
    if (m_Id != 0) {
        radius = Point(4).x;
    } else {
        DPOINT centre = Point(0);
        CircleFromThreePoints(Point(0), Point(1), Point(2), centre, radius);
        SetPoint(3, centre);
        SetPoint(4, {radius, radius});
    }
    // The geometric mean gives one length scale for both axes. With 4 and 1 per pixel, k is 2, so
    // a radius of 5 becomes 10, which agrees with the area formula below.
    const double k = std::sqrt(m_XPerPixel * m_YPerPixel);
    SetResult(0, k * radius);
    SetResult(1, k * 2.0 * radius);
    SetResult(2, k * 2.0 * radius * kMeasurePi);
    SetResult(3, radius * radius * kMeasurePi * m_XPerPixel * m_YPerPixel);
    UpdateRows();
    return 1;
}

int32_t CLengthCircle::ReadCircleRowSelection()
{
    const int32_t first = FirstRow();
    if (first < 0 || !m_Selected.Reserve(3))
        return 0;
    for (int32_t k = 0; k < 4; ++k) {
        const QTreeWidgetItem* item = m_hList->topLevelItem(first + k);
        // A missing list item counts as not selected.
        m_Selected[k] = item && item->isSelected() ? 1 : 0;
    }
    return 1;
}

bool CLengthCircle::RowText(int32_t k, ROWTEXT& text) const
{
    // The order must match results 0 to 3.
    static const uint32_t names[] = {3238, 3153, 3152, 3154};
    if (k < 0 || k > 3)
        return false;
    return ValueRow(text, names[k], Result(k), k == 3 ? CircleAreaUnit() : LengthUnit());
}

/*
 * Measures how far a series of points lies from a base line and lets single measurements be
 * removed. Results and labels share the index of their point, so a removal shifts points and
 * labels together and is followed by a recalculation.
 */
#include "measure/LengthVertical.h"

#include "measure/MeasureGeometry.h"


int32_t CLengthVertical::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcPerpendicularLengths();
}

int32_t CLengthVertical::CalcPerpendicularLengths()
{
    // With the base line placed and m_Id still 0, this is 2 + 1 = 3, so the distance at the live
    // cursor is already computed.
    const int32_t n = UsedPointCount();
    if (n < 3)
        return 0;
    double slope = 0.0, intercept = 0.0, perpendicular = 0.0;
    LineEquation(Point(0), Point(1), slope, intercept, perpendicular);
    const bool labels = ReserveLabels(n);
    for (int32_t i = 2; i < n; ++i) {
        const DPOINT p = Point(i);
        DPOINT foot;
        PerpendicularFoot(foot, p, slope, intercept);
        SetResult(i, ScaledLength(foot, p, m_XPerPixel, m_YPerPixel));
        if (labels && m_PointInts[i] == 0)
            m_Points2[i] = MidPoint(p, foot);
    }
    UpdateRows();
    return 1;
}

int32_t CLengthVertical::DeleteRows()
{
    if (!m_hList)
        return 0;
    const int32_t first = FirstRow();
    // Going from the last point down keeps the lower indexes, selection flags and list rows valid
    // after each removal.
    for (int32_t i = m_PointCount - 1; i >= 2; --i) {
        if (m_Selected.At(i) == 0)
            continue;
        RemovePoint(i);
        if (first >= 0)
            DeleteListRow(first + i - 2);
    }
    if (m_PointCount <= 2)
        return 0;
    CalcPerpendicularLengths();
    return 1;
}

bool CLengthVertical::RowText(int32_t k, ROWTEXT& text) const
{
    return ValueRow(text, 3155, Result(k + 2), LengthUnit());
}

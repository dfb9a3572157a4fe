/*
 * Measures each segment of a polyline and their total, and removes the points whose rows are
 * selected. Row, result and label i share the index of the segment's end point, so removal must be
 * followed by a recalculation.
 */
#include "measure/LengthCONTLine.h"

#include "measure/MeasureGeometry.h"


int32_t CLengthCONTLine::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcPolylineLengths();
}

int32_t CLengthCONTLine::CalcPolylineLengths()
{
    const int32_t n = UsedPointCount();
    if (n < 2)
        return 0;
    // Without room for labels the lengths are still computed; only label placement is skipped.
    const bool labels = ReserveLabels(n);
    double total = 0.0;
    DPOINT middle = {};
    for (int32_t i = 1; i < n; ++i) {
        const DPOINT a = Point(i - 1), b = Point(i);
        const double length = ScaledLength(a, b, m_XPerPixel, m_YPerPixel);
        SetResult(i, length);
        total += length;
        middle = MidPoint(a, b);
        if (labels && m_PointInts[i] == 0)
            m_Points2[i] = middle;
    }
    SetResult(0, total);
    if (labels && m_PointInts[n] == 0)
        m_Points2[n] = {middle.x, middle.y + 20.0};
    UpdateRows();
    return 1;
}

int32_t CLengthCONTLine::DeleteRows()
{
    if (!m_hList)
        return 0;
    const int32_t first = FirstRow();
    bool all = m_Selected.At(0) != 0;
    // Going backwards keeps the lower indices valid after each removal. With the first row at 7,
    // selected segment 2 removes point 2 and list row 9.
    for (int32_t i = m_PointCount - 1; i >= 0; --i) {
        if (!all && m_Selected.At(i) == 0)
            continue;
        RemovePoint(i);
        if (first >= 0)
            DeleteListRow(first + i);
        // From here on the remaining lower points go too, selected or not.
        if (m_PointCount < 3)
            all = true;
    }
    if (m_PointCount <= 2) {
        // The points after the one that left fewer than three go as well.
        while (m_PointCount > 0)
            RemovePoint(m_PointCount - 1);
        CMeasureBase::DeleteRows();
        return 0;
    }
    CalcPolylineLengths();
    return 1;
}

bool CLengthCONTLine::RowText(int32_t k, ROWTEXT& text) const
{
    return ValueRow(text, k == 0 ? 3157 : 3156, Result(k), LengthUnit());
}

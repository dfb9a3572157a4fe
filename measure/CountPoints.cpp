/*
 * Keeps the counter row in step with the number of points; both calculation and removal end in
 * CalcPointCount, which drops the row once no point is left.
 */
#include "measure/CountPoints.h"

int32_t CCountPoints::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcPointCount();
}

int32_t CCountPoints::CalcPointCount()
{
    if (UsedPointCount() == 0)
        return DeleteRows();
    SetResult(0, m_PointCount);
    UpdateRows();
    return 1;
}

int32_t CCountPoints::RemoveCountedPoint(int32_t i)
{
    // Checked against the count and the array, as either may be the smaller.
    if (i < 0 || i >= m_PointCount || i >= m_Points.Count())
        return 0;
    RemovePoint(i);
    return CalcPointCount();
}

int32_t CCountPoints::DeleteRows()
{
    const int32_t first = FirstRow();
    if (first < 0)
        return 0;
    DeleteListRow(first);
    return 1;
}

bool CCountPoints::RowText(int32_t /*k*/, ROWTEXT& text) const
{
    // The count stands in the name column, and the other texts are emptied.
    text.name = QString::number(m_PointCount).toStdU16String();
    text.value.clear();
    text.unit.clear();
    text.columns = 1;
    return true;
}

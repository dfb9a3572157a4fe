/*
 * Turns the polygon's covered pixels into a scaled area, then places the label and refreshes the
 * row; while m_Id is 0, Calculate returns 0 and touches nothing.
 */
#include "measure/AreaLine.h"

#include "measure/PolygonArea.h"

int32_t CAreaLine::Calculate(int32_t imageWidth, int32_t imageHeight)
{
    return m_Id != 0 ? CalcPolygonArea(imageWidth, imageHeight) : 0;
}

int32_t CAreaLine::CalcPolygonArea(int32_t imageWidth, int32_t imageHeight)
{
    const int32_t n = m_PointCount;
    int64_t pixels = 0;
    // The raw pointer carries no length, so n must fit the array; otherwise the old result stays.
    if (n > 0 && n <= m_Points.Count() &&
        CountPolygonPixels(m_Points.Data(), n, imageWidth, imageHeight, pixels))
        SetResult(0, double(pixels) * m_XPerPixel * m_YPerPixel);
    // Vertices (0,0), (6,0) and (0,3) put the label at (2,1).
    if (n >= 3 && m_PointInts.At(0) == 0) {
        DPOINT sum = {};
        for (int32_t i = 0; i < n; ++i) {
            sum.x += Point(i).x;
            sum.y += Point(i).y;
        }
        SetPoint(n, {sum.x / n, sum.y / n});
    }
    UpdateRows();
    return 1;
}

bool CAreaLine::RowText(int32_t /*k*/, ROWTEXT& text) const
{
    return ValueRow(text, 3158, Result(0), AreaUnit());
}

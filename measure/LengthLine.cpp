/*
 * Turns two placed points into a length and its two axis parts in real units, then has the base
 * class refresh the list rows, which fetch their texts back through RowText.
 */
#include "measure/LengthLine.h"

#include "measure/MeasureGeometry.h"
#include "measure/MeasureTexts.h"

#include <cmath>

int32_t CLengthLine::Calculate(int32_t /*imageWidth*/, int32_t /*imageHeight*/)
{
    return CalcLineLength();
}

int32_t CLengthLine::CalcLineLength()
{
    const DPOINT p0 = Point(0), p1 = Point(1);
    const double dx = (p0.x - p1.x) * m_XPerPixel, dy = (p0.y - p1.y) * m_YPerPixel;
    // With 0.5 per pixel in X and 0.25 in Y, points (0, 0) and (6, 16) give dx -3 and dy -4, so
    // the results are 5, 3 and 4.
    SetResult(0, std::sqrt(dx * dx + dy * dy));
    SetResult(1, std::abs(dx));
    SetResult(2, std::abs(dy));
    if (m_PointCount < 2)
        SetPoint(2, MidPoint(p0, p1));
    UpdateRows();
    return 1;
}

bool CLengthLine::RowText(int32_t k, ROWTEXT& text) const
{
    static const char16_t* const axes[] = {u"", u"X:", u"Y:"};
    const char16_t* axis = k >= 0 && k < 3 ? axes[k] : u"";
    text.name = std::u16string(MeasureText(3151)) + axis;
    text.value = axis + ValueText(Result(k));
    text.unit = LengthUnit();
    text.columns = 3;
    return true;
}

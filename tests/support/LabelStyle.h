#pragma once
// The style the preview programs and the overlay benchmark give the
// objects they draw (through CopyStyle): a red pen of width 1 and yellow
// labels in "MS UI Gothic" of cell height 16, in the caller's unit with its
// decimals and length per pixel.
#include "measure/MeasureBase.h"

#include <cstring>

inline void SetLabelStyle(CMeasureBase& style, MEASUREUNIT unit, int32_t decimals, double perPixel)
{
    style.m_Unit = unit;
    style.m_Decimals = decimals;
    style.m_XPerPixel = style.m_YPerPixel = perPixel;
    style.m_PenColor = 0x0000FF;
    style.m_PenWidth = 1;
    style.m_TextColor = 0x00FFFF;
    style.m_Font.lfHeight = 16;
    std::memcpy(style.m_Font.lfFaceName, u"MS UI Gothic", 13 * sizeof(char16_t));
}

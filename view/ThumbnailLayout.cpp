/*
 * Stateless arithmetic: StripCellAt tests the very rectangles StripCellRect returns, so the two
 * agree when given the same client area, box size and DPI.
 */
#include "view/ThumbnailLayout.h"

namespace {

int32_t Dip(int32_t value, int32_t dpi)
{
    return MulDiv(value, dpi, 96);
}

}  // namespace

int32_t StripColumns(int32_t clientWidth, int32_t boxWidth, int32_t dpi)
{
    const int32_t pitch = boxWidth + Dip(8, dpi);
    if (pitch <= 0)
        return 0;
    const int32_t room = clientWidth - Dip(37, dpi);
    return room > 0 ? room / pitch : 0;
}

RECT StripCellRect(const RECT& client, int32_t k, int32_t boxWidth, int32_t boxHeight, int32_t dpi)
{
    const int32_t left = client.left + Dip(32, dpi) + k * (boxWidth + Dip(8, dpi));
    const int32_t top = client.top + Dip(12, dpi);
    return {left, top, left + boxWidth, top + boxHeight};
}

int32_t StripCellAt(const RECT& client, POINT p, int32_t columns, int32_t boxWidth, int32_t boxHeight,
                    int32_t dpi)
{
    for (int32_t k = 0; k < columns; ++k) {
        const RECT cell = StripCellRect(client, k, boxWidth, boxHeight, dpi);
        // Right and bottom edges are exclusive, and a point in the gap between cells gives -1.
        if (p.x >= cell.left && p.x < cell.right && p.y >= cell.top && p.y < cell.bottom)
            return k;
    }
    return -1;
}

RECT StripButtonRect(int32_t k, int32_t dpi)
{
    // Scaling 22 * k as a whole keeps rounding errors from adding up down the stack.
    const int32_t top = Dip(22 * k, dpi);
    return {0, top, Dip(24, dpi), top + Dip(22, dpi)};
}

STRIPSCROLL StripScrollRange(int32_t count, int32_t columns)
{
    if (columns < 1 || count - columns < 1)
        return {false, 0};
    // The division rounds up: 10 files in 4 columns give 13 / 4 - 1 = 2, so rows 0 to 2.
    return {true, (count + columns - 1) / columns - 1};
}

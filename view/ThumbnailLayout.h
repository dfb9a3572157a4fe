#pragma once
// The geometry of the thumbnail strip, in pixels of a screen of the given
// DPI (sizes of 96-DPI pixels scaled by MulDiv(size, dpi, 96)): four buttons
// stacked at the left edge, then one row of cells of the thumbnail box's
// size, W + 8 apart.
#include "platform/WinTypes.h"

#include <cstdint>

// Number of cells in a client area of that width: (width - 37) / (W + 8).
int32_t StripColumns(int32_t clientWidth, int32_t boxWidth, int32_t dpi);
// Cell k of the visible row: left at client left + 32 + k (W + 8), top at
// client top + 12, W x H.
RECT StripCellRect(const RECT& client, int32_t k, int32_t boxWidth, int32_t boxHeight, int32_t dpi);
// The cell of the visible row under p, or -1.
int32_t StripCellAt(const RECT& client, POINT p, int32_t columns, int32_t boxWidth, int32_t boxHeight,
                    int32_t dpi);
// Button k (0 folder, 1 slide show, 2 delete, 3 refresh): 24 x 22 at the
// left edge, at y = 22 k.
RECT StripButtonRect(int32_t k, int32_t dpi);

// The vertical scroll range of count files in rows of columns: rows 0 to
// max, the bar shown only when a second row exists.
struct STRIPSCROLL {
    bool Show;
    int32_t Max;
};
STRIPSCROLL StripScrollRange(int32_t count, int32_t columns);

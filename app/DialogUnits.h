#pragma once
// Dialog units: dialog layouts are given in units of the dialog font, a
// quarter of its average character width horizontally and an eighth of its
// height vertically.
#include <QFont>
#include <QRect>
#include <cstdint>

struct DIALOGBASEUNITS {
    int32_t cx;  // average character width in pixels
    int32_t cy;  // character height in pixels
};

DIALOGBASEUNITS DialogBaseUnits(const QFont& font);
int32_t DluToPixelsX(const DIALOGBASEUNITS& units, int32_t x);
int32_t DluToPixelsY(const DIALOGBASEUNITS& units, int32_t y);
QRect DluRect(const DIALOGBASEUNITS& units, int32_t x, int32_t y, int32_t width, int32_t height);

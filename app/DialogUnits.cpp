/*
 * Converts dialog units to pixels from the measured size of a font: DialogBaseUnits supplies the
 * base, and DluRect builds on the two axis conversions.
 */
#include "app/DialogUnits.h"

#include "platform/WinTypes.h"

#include <QFontMetrics>

DIALOGBASEUNITS DialogBaseUnits(const QFont& font)
{
    // The average width of the 52 Latin letters, rounded, as dialogs measure
    // their font.
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Halves round up: 364 pixels give 14, then 7; 390 give 15, then 8.
    return {int32_t((width / 26 + 1) / 2), int32_t(metrics.height())};
}

int32_t DluToPixelsX(const DIALOGBASEUNITS& units, int32_t x)
{
    return MulDiv(x, units.cx, 4);
}

int32_t DluToPixelsY(const DIALOGBASEUNITS& units, int32_t y)
{
    return MulDiv(y, units.cy, 8);
}

QRect DluRect(const DIALOGBASEUNITS& units, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t left = DluToPixelsX(units, x);
    const int32_t top = DluToPixelsY(units, y);
    // Both edges are converted and then subtracted, so neighbouring rectangles meet without gaps.
    return QRect(left, top, DluToPixelsX(units, x + width) - left, DluToPixelsY(units, y + height) - top);
}

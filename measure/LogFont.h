#pragma once
// Fonts and colours as the settings and measurement records store them
// (LOGFONTW, COLORREF 0x00BBGGRR), turned into Qt's and back.
#include "platform/WinTypes.h"

#include <QColor>
#include <QFont>

// The largest font height in pixels a label is drawn with, whatever the
// stored height and the zoom.
inline constexpr int kMaxFontPixels = 1000;

// The font a LOGFONTW describes, with its height multiplied by zoom and
// truncated. A negative lfHeight is the character height in pixels, a
// positive one the cell height (character plus internal leading), 0 the
// default of 16 pixels; the result is 1 to kMaxFontPixels pixels. Faces
// that are not installed ("MS UI Gothic"...) fall back to an installed
// Japanese face. Weight, italic, underline and strike-out are kept; the
// escapement is not part of the font (see TextAngle).
QFont FontFromLogFont(const LOGFONTW& logFont, double zoom);
// The LOGFONTW of a font: its pixel height as a negative lfHeight (a
// point size taken at 96 dots per inch), weight, italic, underline,
// strike-out and face name (cut to 31 units); every other field 0.
LOGFONTW LogFontFromFont(const QFont& font);
// The face name of a LOGFONTW, ended at its first 0 or after 32 units.
QString LogFontFace(const LOGFONTW& logFont);

// The rotation, in Qt's degrees (clockwise), of text drawn with the font:
// an escapement of 900 (90 degrees counter-clockwise) gives -90.
double TextAngle(const LOGFONTW& logFont);

// The colour of a COLORREF (its high byte ignored).
QColor ColorFromColorRef(COLORREF color);
// The COLORREF of a colour.
COLORREF ColorRefFromColor(const QColor& color);
// The complement colour that selected objects are drawn with.
constexpr COLORREF InvertColorRef(COLORREF color) { return ~color & 0xFFFFFF; }

/*
 * Converts stored font and colour records to Qt objects and back. FontFromLogFont reads the face,
 * works out a pixel height from the stored height and zoom, and then applies weight and style.
 * Heights pass through one clamp, because Qt needs a positive pixel size. Rotation is read
 * separately by TextAngle, since a QFont does not hold it.
 */
#include "measure/LogFont.h"

#include "platform/UiFont.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kDefaultFontPixels = 16;
constexpr int kFaceUnits = 32;

int ClampPixels(double pixels)
{
    if (!(pixels >= 1.0))  // also NaN
        return 1;
    // The limit is applied before the cast, as converting a double beyond the range of int is
    // undefined.
    return int(std::min(pixels, double(kMaxFontPixels)));
}

// A cell height asks for a character height that much smaller as the
// face's line is taller than its pixel size.
int CharacterPixelsForCell(const QFont& font, int cellPixels)
{
    QFont probe(font);
    probe.setPixelSize(std::max(cellPixels, 1));
    const double line = QFontMetricsF(probe).height();
    if (line <= 0.0)
        return cellPixels;
    return ClampPixels(cellPixels * double(cellPixels) / line);
}

}  // namespace

QString LogFontFace(const LOGFONTW& logFont)
{
    int length = 0;
    // A name that fills the array has no closing 0, so the length test must come first.
    while (length < kFaceUnits && logFont.lfFaceName[length] != 0)
        ++length;
    return QString::fromUtf16(logFont.lfFaceName, length);
}

QFont FontFromLogFont(const LOGFONTW& logFont, double zoom)
{
    QString face = LogFontFace(logFont);
    if (face.isEmpty())
        face = QStringLiteral("MS UI Gothic");
    QFont font = UiFont(face, 9);
    // Converting to double before taking the absolute value keeps the most negative height from
    // overflowing.
    const double stored = logFont.lfHeight == 0 ? kDefaultFontPixels : std::abs(double(logFont.lfHeight));
    const double scaled = std::trunc(stored * zoom);
    const int pixels = ClampPixels(scaled);
    font.setPixelSize(logFont.lfHeight > 0 ? CharacterPixelsForCell(font, pixels) : pixels);
    // A weight of 0 means no preference and leaves the weight of the font as it is.
    if (logFont.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(int(logFont.lfWeight), 1, 1000)));
    font.setItalic(logFont.lfItalic != 0);
    font.setUnderline(logFont.lfUnderline != 0);
    font.setStrikeOut(logFont.lfStrikeOut != 0);
    return font;
}

LOGFONTW LogFontFromFont(const QFont& font)
{
    LOGFONTW logFont = {};
    int pixels = font.pixelSize();
    // Qt reports -1 for a font sized in points; 9 points then become 12 pixels.
    if (pixels <= 0)
        pixels = int(std::lround(font.pointSizeF() * 96.0 / 72.0));
    logFont.lfHeight = -std::max(pixels, 1);
    logFont.lfWeight = int32_t(font.weight());
    logFont.lfItalic = font.italic() ? 1 : 0;
    logFont.lfUnderline = font.underline() ? 1 : 0;
    logFont.lfStrikeOut = font.strikeOut() ? 1 : 0;
    const QString face = font.family();
    // One unit is left for the closing 0, which the zeroed structure already holds.
    const int length = std::min<int>(face.size(), kFaceUnits - 1);
    for (int i = 0; i < length; ++i)
        logFont.lfFaceName[i] = face.at(i).unicode();
    return logFont;
}

double TextAngle(const LOGFONTW& logFont)
{
    return -logFont.lfEscapement / 10.0;
}

QColor ColorFromColorRef(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF ColorRefFromColor(const QColor& color)
{
    return RGB(uint8_t(color.red()), uint8_t(color.green()), uint8_t(color.blue()));
}

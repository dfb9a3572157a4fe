/*
 * Does the arithmetic and text handling behind the calibration pages and keeps no dialog state. A
 * typed length is parsed, divided by the pixel span of the reference cross to give a length per
 * pixel, and that value then feeds the labels and the scale bar's position. A value that cannot be
 * had travels as false or as a validity flag, which BarPixels turns into a length of 0. The
 * functions at the end build, name and find the records of the chain.
 */
#include "dialogs/CalibSetDlgRules.h"

#include "app/SettingKeys.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace {

constexpr int kNameUnits = 63;
// Inset in pixels from the image edge, used by ScaleBarPosition.
constexpr int32_t kCorner = 50;

// Positions are summed in 64 bits and cut back here: BarPixels can return 2147483647, and adding
// the inset to that would overflow 32 bits.
int32_t ClampToInt32(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

bool ReadLength(const QString& text, double* value)
{
    // "%lf" reads with strtod; the C locale keeps the point.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = text.toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double number = strtod_l(begin, &end, cLocale);
    // strtod leaves end at the start when it converted nothing: "12.5mm" reads as 12.5, "mm" is
    // refused.
    if (end == begin)
        return false;
    *value = number;
    return true;
}

QString LengthText(double value)
{
    return QString::asprintf("%.2f", value);
}

// Cuts the text down to the accepted prefix and leaves the conversion to ParseDlgInt: " -12px" is
// passed on as " -12". A plus sign is not accepted, so "+5" leaves an empty prefix.
int32_t LeadingInt(const QString& text)
{
    qsizetype end = 0;
    while (end < text.size() && (text[end] == u' ' || text[end] == u'\t'))
        ++end;
    if (end < text.size() && text[end] == u'-')
        ++end;
    while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
        ++end;
    int32_t value = 0;
    ParseDlgInt(text.left(end), &value);
    return value;
}

bool UsableLength(double length)
{
    return IsStorableScaleFactor(length);
}

bool PerPixel(double length, int32_t a, int32_t b, double* perPixel)
{
    // Widened before adding, so two reaches near the 32-bit limit do not overflow. A length of 10
    // over reaches 40 and 60 gives 0.1 per pixel.
    const int64_t span = std::llabs(int64_t(a) + int64_t(b));
    if (!UsableLength(length) || span == 0)
        return false;
    const double value = length / double(span);
    // A quotient of 0 must not pass, as BarPixels divides by this value.
    if (!std::isfinite(value) || value <= 0.0)
        return false;
    *perPixel = value;
    return true;
}

CALIBPERPIXEL CalibrationPerPixel(const SCALEPARAM& scale, int32_t link)
{
    CALIBPERPIXEL result;
    result.XValid = PerPixel(scale.x, scale.Size.left, scale.Size.right, &result.X);
    result.YValid = PerPixel(scale.y, scale.Size.top, scale.Size.bottom, &result.Y);
    // The validity is copied with the value: with the X link and an unusable x, both axes are
    // unusable even if y could be computed.
    if (link == CALIB_LINK_X) {
        result.Y = result.X;
        result.YValid = result.XValid;
    } else if (link == CALIB_LINK_Y) {
        result.X = result.Y;
        result.XValid = result.YValid;
    }
    return result;
}

void LinkReaches(SCALEPARAM& scale, int32_t link)
{
    if (link == CALIB_LINK_X) {
        scale.Size.top = scale.Size.left;
        scale.Size.bottom = scale.Size.right;
    } else if (link == CALIB_LINK_Y) {
        scale.Size.left = scale.Size.top;
        scale.Size.right = scale.Size.bottom;
    }
}

QString UnitText(int32_t unit)
{
    return unit >= 0 && unit <= 3 ? theApp.LoadText(uint32_t(3086 + unit)) : QString();
}

QString PerPixelLabel(const QString& axis, double value, int32_t da, const QString& unit)
{
    const int digits = da >= 2 && da <= 9 ? da : 1;
    // This form of arg fills the three places in one pass, so a "%1" inside the axis or unit text
    // is not replaced again. With da 3, 0.12345 is shown as 0.123.
    return QStringLiteral("%1 = %2 [%3/pixel]").arg(axis, QString::asprintf("%.*f", digits, value), unit);
}

int32_t BarPixels(int32_t units, double perPixel, bool valid)
{
    if (!valid)
        return 0;
    // 100 units at 0.3 per pixel are 333.33, so 333 pixels.
    const double pixels = std::trunc(double(units) / perPixel);
    // Written as a negated "less than" so that NaN, which fails every comparison, also ends up as
    // 0 and never reaches the cast.
    if (!(std::abs(pixels) < 2147483648.0))
        return 0;
    return int32_t(pixels);
}

POINT ScaleBarPosition(int32_t index, int32_t a, int32_t b, const CALIBPERPIXEL& perPixel, int32_t w, int32_t h)
{
    const int64_t px = BarPixels(a, perPixel.X, perPixel.XValid);
    const int64_t py = BarPixels(b, perPixel.Y, perPixel.YValid);
    // The left and top cases add the bar's length to the inset, the right and bottom ones do not.
    // With bars of 200 and 100 pixels in a 1000 x 800 image, index 0 gives (250, 150) and index 3
    // gives (950, 750).
    switch (index) {
    case 0: return {ClampToInt32(px + kCorner), ClampToInt32(py + kCorner)};
    case 1: return {ClampToInt32(px + kCorner), ClampToInt32(int64_t(h) - kCorner)};
    case 2: return {ClampToInt32(int64_t(w) - kCorner), ClampToInt32(py + kCorner)};
    case 3: return {ClampToInt32(int64_t(w) - kCorner), ClampToInt32(int64_t(h) - kCorner)};
    default: return {w / 2, h / 2};
    }
}

QString CalibrationName(const QString& typed)
{
    if (typed.size() <= kNameUnits)
        return typed;
    qsizetype length = kNameUnits;
    // If unit 63 is the first half of a surrogate pair, 62 units are kept.
    if (typed[length - 1].isHighSurrogate())
        --length;
    return typed.left(length);
}

SCALEPARAM NewCalibration(const QString& name, int32_t count)
{
    SCALEPARAM scale;
    InitScaleParam(scale);
    scale.Id = NewScaleId(count);
    CopyText(scale.Name, std::u16string_view(reinterpret_cast<const char16_t*>(name.utf16()), size_t(name.size())));
    scale.x = scale.y = 10.0;
    scale.Scale.Save = 0;
    scale.Scale.Font.lfCharSet = 1;
    return scale;
}

QString CalibrationNameOf(const SCALEPARAM& scale)
{
    const std::u16string_view name = TextView(scale.Name);
    return QString::fromUtf16(name.data(), qsizetype(name.size()));
}

SCALEPARAM* CalibrationAt(const CScaleChain& chain, int32_t select)
{
    SCALEPARAM* scale = chain.m_Head;
    // Testing Next keeps the walk on the last record: with three records, select 9 returns the
    // third.
    for (int32_t i = 0; scale && scale->Next && i < select; ++i)
        scale = scale->Next;
    return scale;
}

SCALEPARAM* CalibrationWithin(const CScaleChain& chain, int32_t select)
{
    if (select < 0)
        return nullptr;
    SCALEPARAM* scale = chain.m_Head;
    // Without the test of Next the walk runs off the end: with three records, select 3 returns
    // null.
    for (int32_t i = 0; scale && i < select; ++i)
        scale = scale->Next;
    return scale;
}

#pragma once
// The rules of the calibration and drawing settings dialogs, as plain
// functions: reading and showing lengths, the length per pixel of a
// calibration with its links, the labels, the scale bar's positions, the
// name and the record of a new calibration.
#include "measure/ScaleParam.h"

#include <QString>
#include <cstdint>

// Which reach of the reference cross follows the other.
enum CALIBLINK : int32_t {
    CALIB_LINK_NONE = 0,
    CALIB_LINK_X = 1,  // the vertical reaches copy the horizontal ones
    CALIB_LINK_Y = 2,  // the horizontal reaches copy the vertical ones
};

// A length read as "%lf" reads it, in the C locale whatever the user's:
// leading blanks, then a number (sign, digits, point, exponent, "inf",
// "nan"); what follows is ignored. False (value unchanged) when the text
// does not begin with a number.
bool ReadLength(const QString& text, double* value);
// A length shown with "%.2f", with a point whatever the locale.
QString LengthText(double value);
// The leading integer of a text, as the platform's dialog-integer read
// takes it: blanks, an optional minus and the digits up to the first other
// character; 0 when there are none (or for more than 32 bits).
int32_t LeadingInt(const QString& text);
// Whether a length of the reference cross can be used: a scale factor the
// settings can keep (IsStorableScaleFactor: finite, above 0, written back
// within its field).
bool UsableLength(double length);

// length / |a + b|; false when the length is not usable, the span is 0 or
// the result is not finite.
bool PerPixel(double length, int32_t a, int32_t b, double* perPixel);

// The lengths per pixel of a calibration, each with whether it can be
// used; with a link the linked axis takes the other's value.
struct CALIBPERPIXEL {
    double X = 0.0;
    double Y = 0.0;
    bool XValid = false;
    bool YValid = false;
};
CALIBPERPIXEL CalibrationPerPixel(const SCALEPARAM& scale, int32_t link);
// Copies the reaches as a link asks.
void LinkReaches(SCALEPARAM& scale, int32_t link);

// The unit text of a unit: strings 3086 to 3089; empty for others.
QString UnitText(int32_t unit);
// "%s = %.Nf [%s/pixel]" with N the decimals da (2 to 9, else 1).
QString PerPixelLabel(const QString& axis, double value, int32_t da, const QString& unit);

// The scale bar's positions by the index of the position combo: 0 top
// left, 1 bottom left, 2 top right, 3 bottom right, 4 centre; a and b the
// bar lengths in units, the lengths per pixel and the image size w x h.
// A bar length in pixels that cannot be had (unusable per-pixel value, or
// out of range) is 0.
POINT ScaleBarPosition(int32_t index, int32_t a, int32_t b, const CALIBPERPIXEL& perPixel, int32_t w, int32_t h);
// The bar length in pixels: units / perPixel truncated; 0 when not valid.
int32_t BarPixels(int32_t units, double perPixel, bool valid);

// A typed name as a calibration keeps it: at most 63 UTF-16 units, one
// fewer rather than half of a surrogate pair.
QString CalibrationName(const QString& typed);
// The record of a new calibration named name, for a chain of count
// calibrations.
SCALEPARAM NewCalibration(const QString& name, int32_t count);
// The name of a calibration.
QString CalibrationNameOf(const SCALEPARAM& scale);
// The calibration at position select from the head, stopping at the last
// (a negative select gives the head); null for an empty chain. Walks
// without moving the chain's current position.
SCALEPARAM* CalibrationAt(const CScaleChain& chain, int32_t select);
// The calibration at position select when the chain holds it, else null.
SCALEPARAM* CalibrationWithin(const CScaleChain& chain, int32_t select);

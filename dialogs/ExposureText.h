#pragma once
// Exposure texts of the image-settings dialogs, without widgets: the
// exposure-time text of an exposure counted in steps of 100 microseconds
// (or in nanoseconds for the cooled head that counts so), and the exposure
// in seconds shown in a unit of its own (nanoseconds to seconds): the unit
// rule, the scaling, the number text, the units of a range and the range
// text. Texts are UTF-8. Values the camera reports may be anything: a value
// that is not finite counts as 0 and integer parts are taken in 64 bits,
// saturated.
#include <cstdint>
#include <string>
#include <vector>

// Unit codes of the seconds panel, in list order.
enum EXPOSUREUNIT : int32_t {
    EXPOSUREUNIT_NS = 0,
    EXPOSUREUNIT_US = 1,
    EXPOSUREUNIT_MS = 2,
    EXPOSUREUNIT_S = 3,
};

// "1/<1/s>秒<separator><value><unit>" of an exposure of steps x 100 us:
// the value in seconds when above 0.9 s, else in milliseconds. language 0
// Japanese, 1 English. An exposure of 0 shows 1/0.00.
std::string ExposureStepsText(double steps, int32_t language, const char* separator = "\t");
// "%.1f" with its word of an exposure counted in nanoseconds: the first of
// seconds, milliseconds, microseconds above 0.9, else nanoseconds.
std::string ExposureNanosecondsText(double nanoseconds, int32_t language);

// The unit of a value in seconds: s above 1, ms from 0.001, us from
// 0.000001, else ns.
int32_t ExposureUnitOf(double seconds);
// seconds in unit (x1, x1000, x1e6, x1e9); 0 for a code outside the four.
double ExposureInUnit(double seconds, int32_t unit);
// A value shown in unit back to seconds; 0 for a code outside the four.
double ExposureFromUnit(double value, int32_t unit);
// The edit's text of a value already in its unit: "%.3f" when its fraction
// is at least 0.001, "%.6f" when at least 0.000001, else the integer part.
std::string ExposureNumberText(double value);
// The units from that of min up to that of max, in list order (none when
// max's unit is below min's).
std::vector<int32_t> ExposureUnitsOfRange(double minSeconds, double maxSeconds);
// format (string 16000: %d, %s, %d, %s) with each end's integer part in
// its own unit and the unit's name (unitNames by unit code). Only %d and
// %s are replaced, in order; other text stays as it is.
std::string ExposureRangeText(const std::string& format, double minSeconds, double maxSeconds,
                              const std::string (&unitNames)[4]);
// %d and %s of a string-table text filled in order from the numbers and
// texts given (a missing argument gives an empty text).
std::string FillIntTextFormat(const std::string& format, const std::vector<int64_t>& numbers,
                              const std::vector<std::string>& texts);

// A decimal number as C's atof reads one in the C locale (leading blanks,
// sign, digits, point, exponent; the rest ignored); false when the text
// starts with no number or the number is not finite.
bool ParseExposureDecimal(const std::string& text, double* value);
// The integer part in 64 bits, saturated; 0 when not finite.
int64_t ExposureIntegerPart(double value);

/*
 * Formats exposure times, converts seconds to and from a display unit and parses typed decimals,
 * keeping no state between calls. ExposureUnitOf chooses a unit code, which then indexes
 * kUnitFactor and the caller's unit names, so the codes must stay 0 to 3 in that order.
 * ExposureRangeText chains the unit choice, the scaling and the integer cut, and hands the results
 * to FillIntTextFormat.
 */
#include "dialogs/ExposureText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double kUnitFactor[4] = {1e9, 1e6, 1e3, 1.0};

double Finite(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// printf of one double; the buffer fits any double's "%.6f".
std::string FormatDouble(const char* format, double value)
{
    // The longest "%.6f" text has 317 characters: a sign, 309 digits, a point and six decimals.
    char text[400];
    const int n = std::snprintf(text, sizeof text, format, Finite(value));
    return n > 0 ? std::string(text, size_t(std::min<int>(n, int(sizeof text) - 1))) : std::string();
}

const char* Word(int32_t language, const char* japanese, const char* english)
{
    return language ? english : japanese;
}

}  // namespace

int64_t ExposureIntegerPart(double value)
{
    if (!std::isfinite(value))
        return 0;
    constexpr double kLimit = 9223372036854775807.0;  // 2^63, not representable below it
    // Equality must saturate too, since converting 2^63 itself to int64_t is undefined.
    if (value >= kLimit)
        return std::numeric_limits<int64_t>::max();
    if (value <= -kLimit)
        return std::numeric_limits<int64_t>::min();
    return int64_t(value);
}

std::string ExposureStepsText(double steps, int32_t language, const char* separator)
{
    const double v = Finite(steps);
    const double s = v / 10000.0;
    // Zero steps would divide by zero, so the reciprocal is set to 0. For example, 5000 steps give
    // s = 0.5 and the English text 1/2.00sec, the separator, then 500.0msec; 20000 steps give
    // 1/0.50sec and 2.0sec.
    const double reciprocal = s != 0.0 ? 1.0 / s : 0.0;
    const char* sec = Word(language, "秒", "sec");
    std::string text = "1/" + FormatDouble("%.2f", reciprocal) + sec + separator;
    if (s > 0.9)
        return text + FormatDouble("%.1f", s) + sec;
    return text + FormatDouble("%.1f", v / 10.0) + Word(language, "ミリ秒", "msec");
}

std::string ExposureNanosecondsText(double nanoseconds, int32_t language)
{
    const double v = Finite(nanoseconds);
    // The limit of 0.9 lets a value just under a unit use that unit already: 920000 ns shows as
    // 0.9 millisec, while 800000 ns shows as 800.0 microsec. Zero and negative values reach the
    // nanosecond line.
    if (v / 1e9 > 0.9)
        return FormatDouble("%.1f", v / 1e9) + Word(language, "秒", "sec");
    if (v / 1e6 > 0.9)
        return FormatDouble("%.1f", v / 1e6) + Word(language, "ミリ秒", "millisec");
    if (v / 1000.0 > 0.9)
        return FormatDouble("%.1f", v / 1000.0) + Word(language, "マイクロ秒", "microsec");
    return FormatDouble("%.1f", v) + Word(language, "ナノ秒", "nanosec");
}

int32_t ExposureUnitOf(double seconds)
{
    // This bound is exclusive and the others inclusive, so exactly 1 second is shown as 1000 ms.
    // Zero, negative values and NaN fail each comparison and give nanoseconds.
    if (seconds > 1.0)
        return EXPOSUREUNIT_S;
    if (seconds >= 0.001)
        return EXPOSUREUNIT_MS;
    if (seconds >= 0.000001)
        return EXPOSUREUNIT_US;
    return EXPOSUREUNIT_NS;
}

double ExposureInUnit(double seconds, int32_t unit)
{
    // The code is checked before it is used as an index into kUnitFactor.
    if (unit < EXPOSUREUNIT_NS || unit > EXPOSUREUNIT_S)
        return 0.0;
    return seconds * kUnitFactor[unit];
}

double ExposureFromUnit(double value, int32_t unit)
{
    if (unit < EXPOSUREUNIT_NS || unit > EXPOSUREUNIT_S)
        return 0.0;
    return value / kUnitFactor[unit];
}

std::string ExposureNumberText(double value)
{
    const double x = Finite(value);
    // The fraction decides the decimals: 2.5 gives 2.500, 0.00025 gives 0.000250, and 3.0000004
    // gives 3.
    const double fraction = x - std::trunc(x);
    if (fraction >= 0.001)
        return FormatDouble("%.3f", x);
    if (fraction >= 0.000001)
        return FormatDouble("%.6f", x);
    return std::to_string(ExposureIntegerPart(x));
}

std::vector<int32_t> ExposureUnitsOfRange(double minSeconds, double maxSeconds)
{
    std::vector<int32_t> units;
    // Counting up relies on consecutive unit codes: 0.0005 s to 2 s yields microseconds,
    // milliseconds and seconds.
    for (int32_t unit = ExposureUnitOf(minSeconds); unit <= ExposureUnitOf(maxSeconds); ++unit)
        units.push_back(unit);
    return units;
}

std::string FillIntTextFormat(const std::string& format, const std::vector<int64_t>& numbers,
                              const std::vector<std::string>& texts)
{
    std::string out;
    size_t number = 0, text = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        // A percent sign before another character, or at the end, is copied as it is. There is no
        // escape: in "%%d" the first sign is copied and "%d" is still replaced. Surplus arguments
        // are ignored.
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 'd' || format[i + 1] == 's')) {
            if (format[i + 1] == 'd')
                out += number < numbers.size() ? std::to_string(numbers[number++]) : std::string();
            else
                out += text < texts.size() ? texts[text++] : std::string();
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

std::string ExposureRangeText(const std::string& format, double minSeconds, double maxSeconds,
                              const std::string (&unitNames)[4])
{
    // Each end picks its own unit: 0.5 s to 2 s fills in 500 with the millisecond name and 2 with
    // the second name.
    const int32_t low = ExposureUnitOf(minSeconds), high = ExposureUnitOf(maxSeconds);
    return FillIntTextFormat(format,
                             {ExposureIntegerPart(ExposureInUnit(minSeconds, low)),
                              ExposureIntegerPart(ExposureInUnit(maxSeconds, high))},
                             {unitNames[low], unitNames[high]});
}

bool ParseExposureDecimal(const std::string& text, double* value)
{
    size_t at = text.find_first_not_of(" \t\r\n\v\f");
    if (at == std::string::npos)
        return false;
    bool negative = false;
    if (text[at] == '+' || text[at] == '-') {
        negative = text[at] == '-';
        ++at;
    }
    // Only digits and a point may start the number: no "inf" or "nan".
    if (at >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[at])) || text[at] == '.'))
        return false;
    double parsed = 0.0;
    // std::from_chars accepts neither leading blanks nor a plus sign, which is why both were
    // skipped above. It ignores the locale and stops at the first character that does not fit, so
    // "12.5 ms" gives 12.5. A lone point or an exponent out of range reports an error, and *value
    // stays unchanged.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), parsed,
                                              std::chars_format::general);
    (void)end;
    if (error != std::errc() || !std::isfinite(parsed))
        return false;
    *value = negative ? -parsed : parsed;
    return true;
}

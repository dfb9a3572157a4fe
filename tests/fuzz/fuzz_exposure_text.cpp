// The exposure texts with arbitrary values a camera may report (NaN,
// infinities, negative, huge) and arbitrary typed text. Layout: language
// (1 byte), then six doubles of 8 bytes each, any pattern (steps of 100 us,
// nanoseconds, seconds, range minimum, range maximum, a value in its unit),
// a unit code (1 byte), then the typed text. Every text is finite
// ("nan" and "inf" never show), every unit is one of the four.
#include "dialogs/ExposureText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kHeaderBytes = 1 + 6 * 8 + 1;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Not empty, and no number shows as "nan" or "inf" (the word "nanosec"
// aside).
void CheckText(std::string text)
{
    Check(!text.empty());
    const size_t word = text.find("nanosec");
    if (word != std::string::npos)
        text.erase(word, 7);
    Check(text.find("nan") == std::string::npos && text.find("inf") == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes)
        return 0;
    const int32_t language = data[0] & 1;
    double values[6];
    std::memcpy(values, data + 1, sizeof values);
    const int32_t unit = int32_t(int8_t(data[1 + sizeof values]));
    const std::string typed(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);

    CheckText(ExposureStepsText(values[0], language));
    CheckText(ExposureStepsText(values[0], language, "  "));
    CheckText(ExposureNanosecondsText(values[1], language));
    const int32_t own = ExposureUnitOf(values[2]);
    Check(own >= EXPOSUREUNIT_NS && own <= EXPOSUREUNIT_S);
    CheckText(ExposureNumberText(ExposureInUnit(values[2], own)));
    CheckText(ExposureNumberText(values[5]));
    Check(ExposureInUnit(values[2], unit) == 0.0 || (unit >= 0 && unit <= 3));
    const std::vector<int32_t> units = ExposureUnitsOfRange(values[3], values[4]);
    Check(units.size() <= 4);
    for (size_t i = 0; i < units.size(); ++i)
        Check(units[i] == units.front() + int32_t(i) && units[i] >= 0 && units[i] <= 3);
    const std::string names[4] = {"ns", "us", "ms", "s"};
    CheckText(ExposureRangeText("%d%s-%d%s", values[3], values[4], names));
    Check(!ExposureRangeText(typed + "x", values[3], values[4], names).empty());
    double parsed = 0.0;
    if (ParseExposureDecimal(typed, &parsed)) {
        Check(std::isfinite(parsed));
        const double seconds = ExposureFromUnit(parsed, unit);
        Check(!std::isnan(seconds));
    }
    return 0;
}

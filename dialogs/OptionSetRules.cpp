/*
 * Converts between stored settings and what the option pages show, working on plain values without
 * touching a widget.
 */
#include "dialogs/OptionSetRules.h"

#include "dialogs/ControlLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

// OrderListFromSettings passes on bare pointers, so a difference in length has to be caught here.
static_assert(OPTION_ORDER_LINES == CONTROL_SECTION_COUNT);

namespace {

constexpr double kMsPerSecond = 1000.0;

}  // namespace

QString SpinSecondsText(int32_t position)
{
    return QString::asprintf("%.1f", position * kMsPerStep / kMsPerSecond);
}

int32_t SpinPositionOfSeconds(const QString& text, int32_t lower, int32_t upper)
{
    const std::string utf8 = text.trimmed().toStdString();
    double seconds = 0.0;
    const auto [end, error] = std::from_chars(utf8.data(), utf8.data() + utf8.size(), seconds);
    // from_chars also accepts "inf" and "nan", which must not reach the arithmetic below.
    if (error != std::errc() || !std::isfinite(seconds))
        seconds = 0.0;
    const double steps = std::trunc(seconds * kMsPerSecond / kMsPerStep);
    // Clamped while still a double, since casting a huge typed number to int32_t would be
    // undefined. Typed 2.57 gives 25.7 steps, hence position 25.
    return int32_t(std::clamp(steps, double(lower), double(upper)));
}

void ApplyImageFormatLine(int32_t line, int32_t fileType[2])
{
    const int32_t type = line + 1;
    fileType[0] = type;
    if (type >= 3 && type <= 5)
        fileType[1] = type;
}

int32_t ListLineOfValue(int32_t value, int32_t first, int32_t count)
{
    // Subtracted in 64 bits so that extreme stored values cannot overflow.
    const int64_t line = int64_t(value) - first;
    return line >= 0 && line < count ? int32_t(line) : 0;
}

void OrderListFromSettings(const int32_t stored[OPTION_ORDER_LINES], int32_t lines[OPTION_ORDER_LINES])
{
    ResolveSectionOrder(stored, lines);
}

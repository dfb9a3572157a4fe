#pragma once
// The rules of the option pages, apart from their widgets: timer spins that
// count tenths of a second and show seconds, the image-format choice, list
// lines of stored values, and the control panel's section order.
#include <QString>
#include <cstdint>

// Sections of the control panel in the order list.
constexpr int32_t OPTION_ORDER_LINES = 7;

// Milliseconds of one step of a timer spin.
constexpr int32_t kMsPerStep = 100;
// A tenth-of-a-second spin position as seconds, "%.1f".
QString SpinSecondsText(int32_t position);
// Typed seconds (leading blanks, then a decimal number read in the C locale
// whatever the user's locale; anything after it is ignored, no number reads
// as 0) as a spin position of tenths, the fraction dropped, kept within
// lower..upper.
int32_t SpinPositionOfSeconds(const QString& text, int32_t lower, int32_t upper);

// Image file types of the format list: line p stores p + 1 for the colour
// and 8-bit type; the 16-bit type follows only for the formats that keep 16
// bits (TIFF, PNG, CSV).
void ApplyImageFormatLine(int32_t line, int32_t fileType[2]);

// The line of a list of count lines that shows value, line k showing
// first + k; a value outside the list shows line 0.
int32_t ListLineOfValue(int32_t value, int32_t first, int32_t count);

// The order list's lines from the stored "Category.Number%d" values: the
// order the control panel uses (the stored order when it is a permutation
// of 0-6, else 0 to 6).
void OrderListFromSettings(const int32_t stored[OPTION_ORDER_LINES], int32_t lines[OPTION_ORDER_LINES]);

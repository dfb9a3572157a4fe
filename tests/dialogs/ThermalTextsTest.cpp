// The cooler monitor text and the reading of a typed temperature offset.
#include "dialogs/ThermalTexts.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Checks two conversions from tables: cooler monitor readings to display text, and typed offsets
// to numbers. Both tables lean on the edges, where a result must be left out or refused rather
// than shown as a meaningless value.
TEST(ThermalTexts, CoolerMonitorTexts)
{
    // Kind 17 adds a temperature while kinds 3 and 6 show the voltage alone. For kind 17 a reading
    // of 1 mV still gives one, but 0 and 3255 do not.
    struct {
        int32_t kind;
        int32_t mv;
        const char* text;
    } cases[] = {{17, 1600, "1600mV 30.1C"}, {17, 1000, "1000mV 52.7C"},
                 // outside the divider: no temperature (not "nanC" or "-273.1C")
                 {17, -1, "-1mV"}, {17, 0, "0mV"}, {17, 3255, "3255mV"}, {17, INT32_MIN, "-2147483648mV"},
                 {17, INT32_MAX, "2147483647mV"}, {17, 1, "1mV 795.5C"},
                 {3, 1600, "1600mV"}, {6, -1, "-1mV"}};
    for (const auto& c : cases)
        EXPECT_EQ(CoolerMonitorText(c.kind, c.mv), QString::fromUtf8(c.text)) << c.kind << " " << c.mv;
}

TEST(ThermalTexts, OffsetIsAFiniteDecimalInTheCLocale)
{
    struct {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"1.5", true, 1.5}, {" -0.25 ", true, -0.25}, {"3", true, 3.0}, {"1e1", true, 10.0},
                 {"abc", false, 9.0}, {"", false, 9.0}, {"1,5", false, 9.0}, {"1.5x", false, 9.0},
                 {"nan", false, 9.0}, {"inf", false, 9.0}, {"1e999", false, 9.0}};
    for (const auto& c : cases) {
        // A marker value: the refused rows expect 9.0 again, so a failed parse must leave the
        // caller's number alone. "1e999" is refused because it is too large for a double.
        double value = 9.0;
        EXPECT_EQ(ParseOffsetText(QString::fromUtf8(c.text), &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

}  // namespace

// The exposure texts by tables of hand-worked values, in both languages.
#include "dialogs/ExposureText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::nan("");

TEST(ExposureText, StepsOfAHundredMicroseconds)
{
    struct {
        double steps;
        int32_t language;
        const char* separator;
        const char* text;
    } cases[] = {
        {3000, 0, "\t", "1/3.33秒\t300.0ミリ秒"},     {3000, 1, "\t", "1/3.33sec\t300.0msec"},
        {10000, 0, "\t", "1/1.00秒\t1.0秒"},          {10000, 1, "\t", "1/1.00sec\t1.0sec"},
        {9000, 1, "\t", "1/1.11sec\t900.0msec"},      {3000, 0, "  ", "1/3.33秒  300.0ミリ秒"},
        {0, 1, "\t", "1/0.00sec\t0.0msec"},           {kNaN, 1, "\t", "1/0.00sec\t0.0msec"},
        {kInf, 0, "\t", "1/0.00秒\t0.0ミリ秒"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExposureStepsText(c.steps, c.language, c.separator), c.text) << c.steps;
}

// 990 ns is 0.99 of a microsecond, above 0.9, so it reads 1.0; 800 ns is only 0.8 and stays in
// nanoseconds. Negative values and NaN end in nanoseconds too.
TEST(ExposureText, NanosecondsTakeTheFirstUnitAboveNineTenths)
{
    struct {
        double ns;
        const char* japanese;
        const char* english;
    } cases[] = {
        {1500000, "1.5ミリ秒", "1.5millisec"}, {800, "800.0ナノ秒", "800.0nanosec"},
        {2e9, "2.0秒", "2.0sec"},             {990, "1.0マイクロ秒", "1.0microsec"},
        {-5, "-5.0ナノ秒", "-5.0nanosec"},    {kNaN, "0.0ナノ秒", "0.0nanosec"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExposureNanosecondsText(c.ns, 0), c.japanese) << c.ns;
        EXPECT_EQ(ExposureNanosecondsText(c.ns, 1), c.english) << c.ns;
    }
}

// The limits differ: exactly 1 ms and 1 µs belong to the larger unit, but exactly 1 s is still
// shown as 1000 ms.
TEST(ExposureText, UnitRuleScalingAndBack)
{
    struct {
        double seconds;
        int32_t unit;
        double shown;
    } cases[] = {
        {2.0, EXPOSUREUNIT_S, 2.0},           {1.0, EXPOSUREUNIT_MS, 1000.0}, {0.001, EXPOSUREUNIT_MS, 1.0},
        {0.0005, EXPOSUREUNIT_US, 500.0},     {0.000001, EXPOSUREUNIT_US, 1.0}, {5e-7, EXPOSUREUNIT_NS, 500.0},
        {0.0, EXPOSUREUNIT_NS, 0.0},          {-1.0, EXPOSUREUNIT_NS, -1e9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExposureUnitOf(c.seconds), c.unit) << c.seconds;
        // Scaling takes the unit from the table, so a wrong choice of unit fails only the line
        // above.
        EXPECT_DOUBLE_EQ(ExposureInUnit(c.seconds, c.unit), c.shown) << c.seconds;
        EXPECT_DOUBLE_EQ(ExposureFromUnit(c.shown, c.unit), c.seconds) << c.seconds;
    }
    EXPECT_EQ(ExposureUnitOf(kNaN), EXPOSUREUNIT_NS);
    // Unit codes run from 0 to 3; one outside them gives 0 in both directions.
    for (int32_t code : {-1, 4})
        EXPECT_EQ(ExposureInUnit(1.0, code) + ExposureFromUnit(1.0, code), 0.0) << code;
}

// A whole value gets no decimals, 12.25 gets three, and 12.0005 needs six. A fraction too small
// for six decimals is dropped, and 1e19 stops at the largest signed 64-bit integer.
TEST(ExposureText, NumberTextByItsFraction)
{
    struct {
        double value;
        const char* text;
    } cases[] = {
        {12.0005, "12.000500"}, {12.25, "12.250"}, {12.0, "12"}, {0.5, "0.500"}, {12.0000001, "12"},
        // Integer parts in 64 bits: 2 s in nanoseconds, and a value beyond.
        {2e9, "2000000000"}, {1e19, "9223372036854775807"}, {-3.0, "-3"}, {kNaN, "0"}, {-kInf, "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExposureNumberText(c.value), c.text) << c.value;
    EXPECT_EQ(ExposureNumberText(ExposureInUnit(2.0, EXPOSUREUNIT_NS)), "2000000000");
}

TEST(ExposureText, UnitsAndTextOfARange)
{
    // The list holds the units of both ends and those between: 20 µs to 2 s gives 1, 2, 3.
    EXPECT_EQ(ExposureUnitsOfRange(0.00002, 2.0), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(ExposureUnitsOfRange(1e-8, 0.0001), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(ExposureUnitsOfRange(2.0, 0.001).empty());
    // Indexed by unit code, so the order must stay nanoseconds first.
    const std::string names[4] = {"ns", "μs", "ms", "s"};
    EXPECT_EQ(ExposureRangeText("設定範囲：%d%s～%d%s", 0.00002, 2.0, names), "設定範囲：20μs～2s");
    // 0.0015 s is 1.5 ms, and %d shows it as 1.
    EXPECT_EQ(ExposureRangeText("Range: %d%s - %d%s", 1e-8, 0.0015, names), "Range: 10ns - 1ms");
    // Infinity keeps seconds as its unit although its number becomes 0; placeholders other than %d
    // and %s stay as written.
    EXPECT_EQ(ExposureRangeText("%d%s~%d%s %x%%", kNaN, kInf, names), "0ns~0s %x%%");
    EXPECT_EQ(FillIntTextFormat("%d%s～%d%s", {0, 65535}, {"", ""}), "0～65535");
}

// Reading stops at the first character that is no part of a number, so "0,5" gives 0 and "ms" is
// ignored.
TEST(ExposureText, DecimalsAreReadInTheCLocale)
{
    struct {
        const char* text;
        bool read;
        double value;
    } cases[] = {
        {"0.5", true, 0.5},   {" +1.25ms", true, 1.25}, {"-2", true, -2.0}, {".5", true, 0.5},
        {"1e-3", true, 0.001}, {"0,5", true, 0.0},       {"", false, 0.0},  {"abc", false, 0.0},
        {"inf", false, 0.0},  {"nan", false, 0.0},      {"1e999", false, 0.0},
    };
    for (const auto& c : cases) {
        double value = 0.0;
        EXPECT_EQ(ParseExposureDecimal(c.text, &value), c.read) << c.text;
        if (c.read) {
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
        }
    }
}

}  // namespace

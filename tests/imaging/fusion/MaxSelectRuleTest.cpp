/*
 * Checks how the rule merges planes coefficient by coefficient: detail bands keep one input's
 * value, while lowpass bands are summed and divided at the end. Fusing writes into the first
 * plane, or the first pair of planes for complex data, so the tests read results back from the
 * destination. The finishing steps also take an engine, and a small subclass with a preset image
 * count supplies it. The planes are const and still change, because const covers the handle and
 * not the samples.
 */
#include "imaging/fusion/MaxSelectRule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FusionTestUtil.h"
#include "imaging/fusion/FusionLaplace.h"

using FUSION::CMaxSelectRule;
using FUSION::CPlane;

namespace {

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

CPlane Row(std::initializer_list<float> values)
{
    CPlane plane(int32_t(values.size()), 1);
    int32_t x = 0;
    for (float v : values)
        plane.At(x++, 0) = v;
    return plane;
}

// An engine that has fused `count` images, for the rule's finishing steps.
struct CountedEngine : FUSION::CFusionLaplace {
    explicit CountedEngine(int32_t count) { m_ImageCount = count; }
};

}  // namespace

TEST(FusionMaxSelectRuleTest, HighpassKeepsTheStrictlyLargerMagnitude)
{
    CMaxSelectRule rule;
    // destination, source -> result
    struct Case {
        float destination, source, result;
    };
    // Comparisons with NaN are false, so a strict "source is larger" test keeps the destination
    // whichever side holds the NaN.
    const Case cases[] = {
        {1.0f, 2.0f, 2.0f},   {1.0f, -2.0f, -2.0f}, {-3.0f, 2.0f, -3.0f}, {2.0f, -2.0f, 2.0f},  // tie: first stays
        {-2.0f, 2.0f, -2.0f}, {NaN, 5.0f, NaN},     {5.0f, NaN, 5.0f},    {0.0f, -0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const CPlane destination = Row({c.destination});
        rule.FuseHighpass(destination, Row({c.source}));
        const float got = destination.At(0, 0);
        // NaN never equals itself, so EXPECT_EQ cannot confirm it.
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(got)) << c.destination << " " << c.source;
        else
            EXPECT_EQ(got, c.result) << c.destination << " " << c.source;
    }
}

TEST(FusionMaxSelectRuleTest, LowpassSumsAndFinishingDividesByTheImageCount)
{
    CMaxSelectRule rule;
    const CPlane sum = Row({1.0f, 2.0f, -3.0f});
    // The columns add up to 6, 9 and -3; divided by 3 images they give exactly 2, 3 and -1.
    rule.FuseLowpass(sum, Row({2.0f, 4.0f, 0.0f}));
    rule.FuseLowpass(sum, Row({3.0f, 3.0f, 0.0f}));
    rule.FinishLowpass(sum, CountedEngine(3));
    EXPECT_EQ(sum.At(0, 0), 2.0f);
    EXPECT_EQ(sum.At(1, 0), 3.0f);
    EXPECT_EQ(sum.At(2, 0), -1.0f);
    // Detail coefficients are selected, not summed, so finishing must not divide them.
    const CPlane detail = Row({5.0f});
    rule.FinishHighpass(detail, CountedEngine(3));
    EXPECT_EQ(detail.At(0, 0), 5.0f);
}

TEST(FusionMaxSelectRuleTest, ComplexCoefficientsAreReplacedWholeByModulus)
{
    CMaxSelectRule rule;
    const CPlane real = Row({3.0f, 0.0f, 1.0f, 3.0f});
    const CPlane imaginary = Row({4.0f, 1.0f, 0.0f, -4.0f});
    // Moduli 5, 1, 1, 5 against 4.9 (both parts smaller than the larger of
    // the destination's), 2, 1 (tie), 6.
    rule.FuseHighpassComplex(real, imaginary, Row({4.9f, 0.0f, 0.0f, -6.0f}), Row({0.0f, -2.0f, 1.0f, 0.0f}));
    EXPECT_EQ(real.At(0, 0), 3.0f);
    EXPECT_EQ(imaginary.At(0, 0), 4.0f);
    EXPECT_EQ(real.At(1, 0), 0.0f);
    EXPECT_EQ(imaginary.At(1, 0), -2.0f);
    EXPECT_EQ(real.At(2, 0), 1.0f);  // equal moduli: the first pair stays
    EXPECT_EQ(imaginary.At(2, 0), 0.0f);
    // Modulus 6 beats 5, and the -4 goes too although the new imaginary part is 0: the pair moves
    // together.
    EXPECT_EQ(real.At(3, 0), -6.0f);
    EXPECT_EQ(imaginary.At(3, 0), 0.0f);

    // Carries on from the pairs left above: (3, 4) plus (1, 2) is (4, 6), halved to (2, 3).
    rule.FuseLowpassComplex(real, imaginary, Row({1, 1, 1, 1}), Row({2, 2, 2, 2}));
    rule.FinishLowpassComplex(real, imaginary, CountedEngine(2));
    EXPECT_EQ(real.At(0, 0), 2.0f);
    EXPECT_EQ(imaginary.At(0, 0), 3.0f);
}

TEST(FusionMaxSelectRuleTest, RulesWorkOnWindowsOfLargerPlanes)
{
    CMaxSelectRule rule;
    const CPlane big = FusionTest::MakePlane(8, 8, [](int32_t, int32_t) { return 1.0f; });
    // Covers columns and rows 2 to 4. Its rows lie 8 samples apart and those of the source 3, so
    // each plane needs its own step.
    const CPlane window = big.Window(2, 2, 3, 3);
    rule.FuseHighpass(window, FusionTest::MakePlane(3, 3, [](int32_t, int32_t) { return -9.0f; }));
    EXPECT_EQ(big.At(2, 2), -9.0f);
    EXPECT_EQ(big.At(4, 4), -9.0f);
    // The neighbours just right and just left of the window must stay as they were.
    EXPECT_EQ(big.At(5, 4), 1.0f);
    EXPECT_EQ(big.At(1, 2), 1.0f);
    EXPECT_TRUE(rule.Clone());
}

/*
 * Runs the wavelet transform forward and back and requires the input to return to within 1e-4, for
 * a single tree and for the four trees of the dual form. The filter tables come first, because the
 * inverse can only undo the forward pass if the synthesis taps match the analysis taps. The
 * transforms work in the caller's buffer, so the round-trip tests keep a separate copy to compare
 * with. The remaining tests fix where a level puts its bands, how a plane is divided into regions,
 * and how progress is counted and stopped.
 */
#include "imaging/fusion/Dwt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FusionTestUtil.h"
#include "imaging/fusion/Fusion.h"
#include "imaging/fusion/WaveletFarras.h"
#include "imaging/fusion/WaveletKingsbury.h"

using namespace FUSION;

namespace {

// Copies the ten taps so that EXPECT_EQ compares values; on the bare pointers it compares
// addresses, which other checks use to show that two flag sets select the same table.
std::vector<float> Table(const float* taps) { return std::vector<float>(taps, taps + 10); }

std::vector<float> Reversed(const float* taps)
{
    std::vector<float> table = Table(taps);
    std::reverse(table.begin(), table.end());
    return table;
}

// Samples in [0, 1).
CPlane UnitTexture(int32_t width, int32_t height)
{
    return FusionTest::MakePlane(width, height, [](int32_t x, int32_t y) { return FusionTest::Noise(x, y, 9); });
}

}  // namespace

TEST(FusionWaveletTest, FarrasTablesAndFlags)
{
    CWaveletFarras bank;
    EXPECT_EQ(bank.GetLength(), 10);
    const float* low = bank.GetFilter(5);
    const float* high = bank.GetFilter(9);
    EXPECT_EQ(Table(bank.GetFilter(6)), Reversed(low));
    EXPECT_EQ(Table(bank.GetFilter(10)), Reversed(high));
    EXPECT_FLOAT_EQ(low[4], 0.69588f);
    EXPECT_FLOAT_EQ(high[0], -0.011226792f);
    // Only the analysis and highpass bits count.
    EXPECT_EQ(bank.GetFilter(1), low);
    EXPECT_EQ(bank.GetFilter(1 | 16 | 32), low);
    EXPECT_EQ(bank.GetFilter(8 | 2), bank.GetFilter(10));
}

TEST(FusionWaveletTest, KingsburyTreesAreTimeReverses)
{
    CWaveletKingsbury bank;
    const float* q = bank.GetFilter(21);
    const float* g = bank.GetFilter(25);
    EXPECT_FLOAT_EQ(q[0], 0.03516384f);
    EXPECT_FLOAT_EQ(g[9], -0.03516384f);
    EXPECT_EQ(Table(bank.GetFilter(37)), Reversed(q));  // tree b analysis
    EXPECT_EQ(Table(bank.GetFilter(41)), Reversed(g));
    EXPECT_EQ(Table(bank.GetFilter(22)), Reversed(q));  // tree a synthesis
    EXPECT_EQ(Table(bank.GetFilter(26)), Reversed(g));
    // Pointer equality: reversing twice gives the first table again, so tree b synthesises with
    // the very table tree a analyses with.
    EXPECT_EQ(bank.GetFilter(38), q);  // tree b synthesis
    EXPECT_EQ(bank.GetFilter(42), g);
}

TEST(FusionDwtTest, LevelCountsAndForwardInverseIdentity)
{
    CWaveletFarras farras;
    struct Case {
        int32_t width, height, levels;
    };
    // A level is taken while the shorter side is at least 16. So 1024 halves seven times, down to
    // 8; 2048x16 stops after one because of its height; 64x32 goes to 32x16 and then 16x8; 128x8
    // takes none.
    const Case cases[] = {{1024, 1024, 7}, {16, 16, 1}, {2048, 16, 1}, {64, 32, 2}, {128, 8, 0}};
    for (const Case& c : cases) {
        CDwt dwt;
        const CPlane original = UnitTexture(c.width, c.height);
        // The transform overwrites this plane although it is const, since the result shares its
        // buffer; original must therefore be a real copy.
        const CPlane plane = original.Copy();
        CPlane result;
        // Starts at -1 so that the expected 0 for 128x8 proves Forward wrote the count.
        int32_t levels = -1;
        ASSERT_EQ(dwt.Forward(result, levels, plane, farras, farras, 16, 16), 0);
        EXPECT_EQ(levels, c.levels) << c.width << "x" << c.height;
        EXPECT_TRUE(result.SharesBufferWith(plane));
        // The samples may stay as they were only when no level was taken.
        EXPECT_EQ(levels == 0, FusionTest::SameSamples(plane, original));
        CPlane out;
        ASSERT_EQ(dwt.Inverse(out, result, levels, farras, farras), 0);
        EXPECT_TRUE(out.SharesBufferWith(plane));
        EXPECT_LT(FusionTest::MaxDifference(out, original), 1e-4f) << c.width << "x" << c.height;
    }
}

TEST(FusionDwtTest, DualTreeForwardInverseIdentity)
{
    CWaveletKingsbury kingsbury;
    const std::pair<int32_t, int32_t> sizes[] = {{256, 256}, {16, 16}, {64, 32}, {128, 8}};
    for (auto [width, height] : sizes) {
        CDwt dwt;
        const CPlane original = UnitTexture(width, height);
        const CPlane plane = original.Copy();
        // Two pairs with a real and an imaginary plane each make the four trees; the first real
        // plane reuses the input's buffer.
        DUALPAIR pairs[2];
        ASSERT_EQ(dwt.ForwardDual(pairs, plane, kingsbury, kingsbury, 16, 16), 0);
        EXPECT_TRUE(pairs[0].real.SharesBufferWith(plane));
        EXPECT_EQ(pairs[0].levels, CountLevels(width, height, 16));
        EXPECT_EQ(pairs[1].levels, pairs[0].levels);
        // The four trees differ.
        if (pairs[0].levels > 0) {
            EXPECT_GT(FusionTest::MaxDifference(pairs[0].real, pairs[0].imaginary), 1e-3f);
            EXPECT_GT(FusionTest::MaxDifference(pairs[0].real, pairs[1].real), 1e-3f);
            EXPECT_GT(FusionTest::MaxDifference(pairs[1].real, pairs[1].imaginary), 1e-3f);
        }
        CPlane out;
        ASSERT_EQ(dwt.InverseDual(out, pairs, kingsbury, kingsbury), 0);
        EXPECT_TRUE(out.SharesBufferWith(plane));
        EXPECT_LT(FusionTest::MaxDifference(out, original), 1e-4f) << width << "x" << height;
    }
}

TEST(FusionDwtTest, OneLevelOfAConstantPlaneInTheNestedLayout)
{
    // The Farras lowpass sums to sqrt(2) and the highpass to 0: a level turns
    // a constant 1 into 2 in the low-low band and 0 elsewhere.
    CWaveletFarras farras;
    CDwt dwt;
    const CPlane plane = FusionTest::MakePlane(32, 32, [](int32_t, int32_t) { return 1.0f; });
    CPlane result;
    int32_t levels = 0;
    // A minimum side of 32 allows exactly one level here, as the low band of 16 is already below
    // it.
    ASSERT_EQ(dwt.Forward(result, levels, plane, farras, farras, 32, 32), 0);
    ASSERT_EQ(levels, 1);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            EXPECT_NEAR(plane.At(x, y), x < 16 && y < 16 ? 2.0f : 0.0f, 1e-5f) << x << "," << y;
}

TEST(FusionDwtTest, Regions)
{
    // The side is halved at least once and then until it is no more than 16: 16 gives 8, while
    // 1024 stops at 16, although seven levels would reach 8.
    EXPECT_EQ(CDwt::LowSide(1024, 16), 16);
    EXPECT_EQ(CDwt::LowSide(16, 16), 8);
    EXPECT_EQ(CDwt::LowSide(32, 16), 16);
    EXPECT_EQ(CDwt::LowSide(2048, 16), 16);

    struct Case {
        int32_t width, height, levels;
        int32_t lowWidth, lowHeight;
    };
    const Case cases[] = {
        {1024, 1024, 7, 16, 16},
        {16, 16, 1, 8, 8},
        {2048, 16, 1, 16, 8},
        {128, 8, 0, 128, 8},  // no level: all of it is low band
    };
    for (const Case& c : cases) {
        const CPlane plane(c.width, c.height);
        CPlane low, below, right;
        CDwt::SplitRegions(plane, c.levels, 16, low, below, right);
        EXPECT_EQ(low.Width(), c.lowWidth);
        EXPECT_EQ(low.Height(), c.lowHeight);
        EXPECT_EQ(low.Row(0), plane.Row(0));
        // Comparing areas lets an empty region report either side as zero. For 2048x16 this strip
        // is 16x8, and the right region takes the other 2032 columns at full height.
        EXPECT_EQ(below.Width() * below.Height(), c.lowWidth * (c.height - c.lowHeight));
        if (!below.IsEmpty()) {
            EXPECT_EQ(below.Row(0), plane.Row(c.lowHeight));
        }
        EXPECT_EQ(right.Width(), c.width - c.lowWidth);
        if (!right.IsEmpty()) {
            EXPECT_EQ(right.Height(), c.height);
            EXPECT_EQ(right.Row(0), plane.Row(0) + c.lowWidth);
        }
    }
}

TEST(FusionDwtTest, ProgressCountsAllFourTreesAndStops)
{
    struct Stopper : CProgressCallback {
        int32_t calls = 0;
        int32_t stopAt = 0;
        int32_t last = 0;
        bool Progress(int32_t value) override
        {
            last = value;
            // The count rises before the comparison, so a stopAt of 0 never matches in these runs
            // and 10 refuses the tenth call.
            return ++calls != stopAt;
        }
        int32_t GetTotal() override { return 1000000; }
        // A clone starts with its own zero counters, so the counts expected below require the
        // calls to reach this receiver itself.
        CRef<CProgressCallback> Clone() const override { return new Stopper; }
    };
    CWaveletKingsbury kingsbury;
    CRef<Stopper> receiver = new Stopper;
    CDwt dwt;
    dwt.SetupProgress(receiver);
    dwt.BeginProgress(64, 64, 16, 4);
    DUALPAIR pairs[2];
    CUserProgressCallback::ResetLastValue();
    ASSERT_EQ(dwt.ForwardDual(pairs, UnitTexture(64, 64), kingsbury, kingsbury, 16, 16), 0);
    // One call a line: 128 + 64 + 32 lines over three levels, for each of the
    // four trees, which is the whole of the operation's steps.
    EXPECT_EQ(receiver->calls, 4 * 224);
    EXPECT_EQ(receiver->last, 1000000);

    receiver->calls = 0;
    receiver->stopAt = 10;
    dwt.BeginProgress(64, 64, 16, 4);
    // The reset is a static call, tied to neither this CDwt nor the receiver, so it is repeated
    // before the second run.
    CUserProgressCallback::ResetLastValue();
    EXPECT_EQ(dwt.ForwardDual(pairs, UnitTexture(64, 64), kingsbury, kingsbury, 16, 16), 1);
    // Exactly ten calls: after the refusal neither the current tree nor a later one may report
    // again.
    EXPECT_EQ(receiver->calls, 10);

    dwt.SetupProgress(nullptr);
    // Removing the receiver must also reach the filter object inside the transform.
    EXPECT_FALSE(dwt.GetFilter().GetProgress());
}

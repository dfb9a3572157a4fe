/*
 * Checks the line filters of CFilter by running the same passes again with plain reference code
 * and comparing the planes. A reference rule takes one whole line as a vector and returns a new
 * one, and ForLines applies it to the rows or columns of a copy of the input. Order matters:
 * forward passes filter rows before columns, inverse passes columns before rows, and an inverse
 * pass starts from the forward result. The later tests cover what the filter may read, its
 * progress calls, its buffer and the variants that write to other planes.
 */
#include "imaging/fusion/Filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FusionTestUtil.h"
#include "imaging/fusion/FusionLaplace.h"
#include "imaging/fusion/WaveletFarras.h"
#include "imaging/fusion/WaveletKingsbury.h"

using namespace FUSION;
using FusionTest::MakePlane;

namespace {

// Plain line filters written straight from the rules, one line at a time.
using Line = std::vector<float>;

// The % operator keeps the sign of the dividend, so -2 % 16 is -2, and adding n and reducing again
// gives 14. The first % matters on short lines, where an offset can lie several periods away:
// Wrap(-5, 2) goes through -1 to 1.
int32_t Wrap(int32_t i, int32_t n) { return ((i % n) + n) % n; }

// Centres the taps on every second sample and packs the n / 2 sums at the front; the back half
// keeps the input, because y starts as a copy. With n = 16 and T = 5, y[0] takes samples 14, 15,
// 0, 1 and 2, and y[7] takes 12 to 15 and 0.
Line ReduceLine(const Line& x, const float* h, int32_t T)
{
    const int32_t n = int32_t(x.size());
    Line y = x;
    for (int32_t i = 0; i < n / 2; ++i) {
        float sum = 0.0f;
        for (int32_t t = 0; t < T; ++t)
            sum += h[t] * x[Wrap(2 * i - T / 2 + t, n)];
        y[i] = sum;
    }
    return y;
}

// Reads the front half only, with a period of n / 2. Both samples of a pair share the index i / 2
// and so get the same value: with n = 16 and T = 5, y[4] and y[5] are both made from samples 0 to
// 4.
Line ExpandLine(const Line& x, const float* h, int32_t T)
{
    const int32_t n = int32_t(x.size());
    Line y(n);
    for (int32_t i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int32_t t = 0; t < T; ++t)
            sum += h[t] * x[Wrap(i / 2 - T / 2 + t, n / 2)];
        y[i] = sum;
    }
    return y;
}

// The sample index falls as t rises, so this is a convolution: with T = 10, position m reads from
// 2m + 5 down to 2m - 4. Low sums fill the front half and high sums the back half.
Line AnalyzeLine(const Line& x, const float* l, const float* h, int32_t T)
{
    const int32_t n = int32_t(x.size());
    Line y(n);
    for (int32_t m = 0; m < n / 2; ++m) {
        float low = 0.0f, high = 0.0f;
        for (int32_t t = 0; t < T; ++t) {
            low += l[t] * x[Wrap(2 * m - t + T / 2, n)];
            high += h[t] * x[Wrap(2 * m - t + T / 2, n)];
        }
        y[m] = low;
        y[n / 2 + m] = high;
    }
    return y;
}

// Spreads each coefficient pair over the output instead of gathering, so y must start at zero.
// With T = 10, pair m adds to samples 2m - 4 to 2m + 5, the same ones that AnalyzeLine read for
// it.
Line SynthesizeLine(const Line& x, const float* l, const float* h, int32_t T)
{
    const int32_t n = int32_t(x.size());
    Line y(n, 0.0f);
    for (int32_t m = 0; m < n / 2; ++m)
        for (int32_t t = 0; t < T; ++t)
            y[Wrap(2 * m + t + 1 - T / 2, n)] += l[t] * x[m] + h[t] * x[n / 2 + m];
    return y;
}

Line GetLine(const CPlane& p, bool column, int32_t index, int32_t length)
{
    Line line(length);
    for (int32_t k = 0; k < length; ++k)
        line[k] = column ? p.At(index, k) : p.At(k, index);
    return line;
}

// At gives a writable sample even through a const plane, so const here does not protect the
// samples. That is why the tests keep a Copy of whatever they need unchanged.
void SetLine(const CPlane& p, bool column, int32_t index, const Line& line)
{
    for (int32_t k = 0; k < int32_t(line.size()); ++k)
        (column ? p.At(index, k) : p.At(k, index)) = line[k];
}

// The count may be less than the plane holds, which leaves the later lines as they are. Each line
// is read in full before it is written back, so f never sees its own output.
template <class F>
void ForLines(const CPlane& p, bool column, int32_t count, F f)
{
    const int32_t length = column ? p.Height() : p.Width();
    for (int32_t i = 0; i < count; ++i)
        SetLine(p, column, i, f(GetLine(p, column, i, length)));
}

struct Size {
    int32_t width, height;
};
// Whole blocks of lines, a part block, the smallest planes, tall and wide.
const Size Sizes[] = {{16, 16}, {40, 24}, {2, 2}, {34, 6}, {6, 50}, {64, 32}};

CPlane Texture(const Size& s) { return FusionTest::TexturePlane(s.width, s.height, s.width * 7 + s.height); }

// Keeps every value it gets. The call numbered stopAt is the first to be answered with false, and
// a stopAt of 0 lets the pass run to its end.
struct Recorder : CProgressCallback {
    int32_t total = 0;
    int32_t stopAt = 0;
    std::vector<int32_t> values;
    bool Progress(int32_t value) override
    {
        values.push_back(value);
        return stopAt == 0 || int32_t(values.size()) < stopAt;
    }
    int32_t GetTotal() override { return total; }
    CRef<CProgressCallback> Clone() const override { return new Recorder; }
};

}  // namespace

TEST(FusionFilterTest, ReduceAndExpandMatchThePlainLineRules)
{
    const float* five = CFusionLaplace::FiveTaps;
    const float* three = CFusionLaplace::ThreeTaps;
    for (const Size& s : Sizes) {
        for (auto [taps, count] : {std::pair{five, 5}, std::pair{three, 3}}) {
            CFilter filter;
            const CPlane plane = Texture(s);
            const CPlane expected = plane.Copy();
            ASSERT_EQ(filter.Reduce(plane, taps, taps, count), 0);
            ForLines(expected, false, s.height, [&](const Line& x) { return ReduceLine(x, taps, count); });
            // Only the left half of the columns holds row sums, 20 of 40 for the 40 x 24 plane;
            // the right half still holds input samples that no column pass may touch.
            ForLines(expected, true, s.width / 2, [&](const Line& x) { return ReduceLine(x, taps, count); });
            EXPECT_TRUE(FusionTest::SameSamples(plane, expected)) << s.width << "x" << s.height << " " << count;

            ASSERT_EQ(filter.Expand(plane, taps, taps, count), 0);
            // Expansion undoes the order of reduction: the columns of the left half grow to full
            // height first, so that every row then has a complete front half to expand.
            ForLines(expected, true, s.width / 2, [&](const Line& x) { return ExpandLine(x, taps, count); });
            ForLines(expected, false, s.height, [&](const Line& x) { return ExpandLine(x, taps, count); });
            EXPECT_TRUE(FusionTest::SameSamples(plane, expected)) << s.width << "x" << s.height << " " << count;
        }
    }
}

TEST(FusionFilterTest, AnalyzeAndSynthesizeMatchThePlainLineRules)
{
    CWaveletFarras farras;
    CWaveletKingsbury kingsbury;
    // Rows and columns get filters from different wavelets, so exchanging the two pairs in a call
    // would show up in the comparison.
    const float* rowLow = kingsbury.GetFilter(WAVELET_ANALYSIS | WAVELET_TREE_A);
    const float* rowHigh = kingsbury.GetFilter(WAVELET_ANALYSIS | WAVELET_HIGHPASS | WAVELET_TREE_A);
    const float* columnLow = farras.GetFilter(WAVELET_ANALYSIS);
    const float* columnHigh = farras.GetFilter(WAVELET_ANALYSIS | WAVELET_HIGHPASS);
    const float* rowSynLow = kingsbury.GetFilter(WAVELET_SYNTHESIS | WAVELET_TREE_A);
    const float* rowSynHigh = kingsbury.GetFilter(WAVELET_SYNTHESIS | WAVELET_HIGHPASS | WAVELET_TREE_A);
    const float* columnSynLow = farras.GetFilter(WAVELET_SYNTHESIS);
    const float* columnSynHigh = farras.GetFilter(WAVELET_SYNTHESIS | WAVELET_HIGHPASS);
    for (const Size& s : Sizes) {
        CFilter filter;
        const CPlane original = Texture(s);
        const CPlane plane = original.Copy();
        const CPlane expected = plane.Copy();
        ASSERT_EQ(filter.Analyze(plane, columnLow, columnHigh, rowLow, rowHigh, 10), 0);
        ForLines(expected, false, s.height, [&](const Line& x) { return AnalyzeLine(x, rowLow, rowHigh, 10); });
        // All columns are filtered here, unlike in Reduce, because the right half of each row now
        // holds its high sums.
        ForLines(expected, true, s.width, [&](const Line& x) { return AnalyzeLine(x, columnLow, columnHigh, 10); });
        EXPECT_TRUE(FusionTest::SameSamples(plane, expected)) << s.width << "x" << s.height;

        // The sums run in another order at the ends of a line.
        ASSERT_EQ(filter.Synthesize(plane, columnSynLow, columnSynHigh, rowSynLow, rowSynHigh, 10), 0);
        ForLines(expected, true, s.width,
                 [&](const Line& x) { return SynthesizeLine(x, columnSynLow, columnSynHigh, 10); });
        ForLines(expected, false, s.height, [&](const Line& x) { return SynthesizeLine(x, rowSynLow, rowSynHigh, 10); });
        EXPECT_LT(FusionTest::MaxDifference(plane, expected), 1e-4f) << s.width << "x" << s.height;
        // Compares with the input rather than the reference: the synthesis filters must rebuild
        // what the analysis filters split, up to rounding.
        EXPECT_LT(FusionTest::MaxDifference(plane, original), 1e-3f) << s.width << "x" << s.height;
    }
}

TEST(FusionFilterTest, ExpandReadsOnlyItsOwnHalfLinesPeriodically)
{
    // A 16 x 16 window of a larger plane whose other samples are NaN: the
    // expansion must read nothing but the window's top-left 8 x 8 block.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A sum that includes a NaN is itself NaN, so a single read outside the block would show in
    // the window.
    const CPlane plane = MakePlane(24, 24, [nan](int32_t x, int32_t y) {
        return x < 8 && y < 8 ? float(1 + x + 8 * y) : nan;
    });
    const CPlane window = plane.Window(0, 0, 16, 16);
    CFilter filter;
    const float* h = CFusionLaplace::FiveTaps;
    ASSERT_EQ(filter.Expand(window, h, h, 5), 0);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_FALSE(std::isnan(window.At(x, y))) << x << "," << y;
    EXPECT_TRUE(std::isnan(plane.At(16, 0)));

    // Row 0 of a constant-per-column block: out[0] wraps to columns 6 and 7.
    const CPlane line = MakePlane(16, 2, [](int32_t x, int32_t) { return x < 8 ? float(x) : 100.0f; });
    ASSERT_EQ(filter.Expand(line, h, h, 5), 0);
    const float expected = h[0] * 6 + h[1] * 7 + h[2] * 0 + h[3] * 1 + h[4] * 2;
    EXPECT_NEAR(line.At(0, 0), expected, 1e-4f);
    EXPECT_NEAR(line.At(1, 0), expected, 1e-4f);
    // Column 15 is centred on 15 / 2 = 7, so the taps cover 5, 6 and 7 and then wrap to 0 and 1.
    EXPECT_NEAR(line.At(15, 1), h[0] * 5 + h[1] * 6 + h[2] * 7 + h[3] * 0 + h[4] * 1, 1e-4f);
}

TEST(FusionFilterTest, ProgressEveryKthLineAndStop)
{
    const CPlane plane = FusionTest::TexturePlane(32, 16);
    const float* low = CWaveletFarras().GetFilter(WAVELET_ANALYSIS);
    const float* high = CWaveletFarras().GetFilter(WAVELET_ANALYSIS | WAVELET_HIGHPASS);
    struct Case {
        int32_t total, stopAt, calls, code;
    };
    const Case cases[] = {
        {48, 0, 48, 0},   // one call a line: 16 rows and 32 columns
        {96, 0, 24, 0},   // every second line
        {100, 0, 16, 0},  // ceiling(100 / 48) = 3
        {48, 5, 5, 1},    // the fifth answer stops the pass
    };
    for (const Case& c : cases) {
        CRef<Recorder> recorder = new Recorder;
        recorder->total = c.total;
        recorder->stopAt = c.stopAt;
        CFilter filter;
        filter.SetProgress(recorder);
        // Each case filters a fresh copy, so every case starts from the same samples.
        EXPECT_EQ(filter.Analyze(plane.Copy(), low, high, low, high, 10), c.code);
        // Must end the test on a mismatch, since the loop below indexes the values up to the
        // expected count. The values count calls, not lines: with a total of 96 they still run 1,
        // 2, 3 up to 24.
        ASSERT_EQ(int32_t(recorder->values.size()), c.calls) << c.total;
        for (int32_t i = 0; i < c.calls; ++i)
            EXPECT_EQ(recorder->values[i], i + 1);
    }
}

TEST(FusionFilterTest, BufferGrowsToTheLongestBlockAndNeverShrinks)
{
    CFilter filter;
    const float* h = CFusionLaplace::FiveTaps;
    EXPECT_EQ(filter.GetCapacity(), 0u);
    filter.Reduce(CPlane(64, 64), h, h, 5);
    const size_t large = filter.GetCapacity();
    EXPECT_GT(large, 0u);
    filter.Reduce(CPlane(16, 16), h, h, 5);
    EXPECT_EQ(filter.GetCapacity(), large);
    // A copy of a filter starts without a buffer.
    EXPECT_EQ(CFilter(filter).GetCapacity(), 0u);
}

TEST(FusionFilterTest, OutOfPlacePyramidPassesMatchTheInPlaceOnes)
{
    const float* h = CFusionLaplace::FiveTaps;
    for (const Size& s : {Size{40, 24}, Size{64, 32}, Size{2, 2}}) {
        const CPlane source = Texture(s);
        // ExpandSubtract later overwrites source with the detail, so the input is kept here for
        // both comparisons.
        const CPlane original = source.Copy();
        CFilter filter;
        // Scratch and destination larger than needed: windows are honoured.
        const CPlane scratch(s.width, s.height + 3);
        const CPlane reduced(s.width / 2 + 1, s.height / 2 + 1);
        ASSERT_EQ(filter.ReduceInto(source, scratch, reduced, h, h, 5), 0);
        EXPECT_TRUE(FusionTest::SameSamples(source, original));

        const CPlane inPlace = original.Copy();
        filter.Reduce(inPlace, h, h, 5);
        // The reduced plane has a spare column and row, 21 x 13 for a 40 x 24 source, so the 20 x
        // 12 result is cut out before it is compared or expanded.
        const CPlane quarter = reduced.Window(0, 0, s.width / 2, s.height / 2);
        EXPECT_TRUE(FusionTest::SameSamples(quarter, inPlace.Window(0, 0, s.width / 2, s.height / 2)));

        ASSERT_EQ(filter.ExpandSubtract(quarter, scratch, source, h, h, 5), 0);
        filter.Expand(inPlace, h, h, 5);
        const CPlane detail = original.Copy();
        detail.Subtract(inPlace);
        EXPECT_TRUE(FusionTest::SameSamples(source, detail)) << s.width << "x" << s.height;
    }
    // A scratch plane too small is refused before anything is written.
    const CPlane source = Texture({32, 32});
    const CPlane reduced(16, 16);
    // Between the two passes the data is half as wide as the source and of full height, here 16 x
    // 32. This scratch plane is one row short, and the next one is one column short.
    EXPECT_EQ(CFilter().ReduceInto(source, CPlane(16, 31), reduced, h, h, 5), 4);
    EXPECT_EQ(CFilter().ExpandSubtract(reduced, CPlane(15, 32), source, h, h, 5), 4);
    EXPECT_EQ(reduced.At(3, 3), 0.0f);
}

// ImgDemosaic: the check order, the worked examples of the rule, and the
// vector kernels against the plain kernel over random frames.
#include "imaging/Demosaic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"

namespace {

// Demosaic tests for this marker before any call, so it never reaches ImgDemosaicFor. 0 could not
// serve, since it is a real word that asks for the plain kernels.
constexpr int32_t kNative = -1;  // run with this processor's feature word

// Describes each image with its own ROI and runs the public entry, or ImgDemosaicFor when the test
// names a feature word. The block comes in by value, so nothing the call does to it reaches the
// caller's copy.
IMGRESULT Demosaic(CRawImage& dst, IMGRECT dstRoi, CRawImage& src, IMGRECT srcRoi, IMGBAYERPARAM b,
              int32_t features = kNative)
{
    IMGDESC d = dst.Describe(dstRoi);
    IMGDESC s = src.Describe(srcRoi);
    if (features == kNative)
        return ImgDemosaic(&d, &s, AsParam(b), nullptr, 0);
    return ImgDemosaicFor(features, &d, &s, AsParam(b));
}

IMGRESULT Demosaic(CRawImage& dst, CRawImage& src, const IMGBAYERPARAM& b, int32_t features = kNative)
{
    return Demosaic(dst, {0, 0, dst.width, dst.height}, src, {0, 0, src.width, src.height}, b, features);
}

// Gains are percentages, and 100 leaves a mean unchanged. Bit 0 of phase is the row bit and bit 1
// the column bit of the source origin, as the expected values below compute them. Data bits, flip
// and border completion keep the block's own defaults until a test sets them.
IMGBAYERPARAM BayerBlock(int32_t phase, int32_t method = DEMOSAIC_PLAIN, int32_t gainB = 100, int32_t gainR = 100)
{
    IMGBAYERPARAM b;
    b.phase = phase;
    b.method = method;
    b.gainB = gainB;
    b.gainR = gainR;
    return b;
}

// The rule written as the bilinear interpolation it is: in the 4 x 4 window
// of the reference pixel (x, y), each blue (red) sample weighs 3 per
// direction in which it lies inside the cell and 1 otherwise; green is the
// mean of the cell's two green samples. rowBit and colBit belong to (x, y).
struct Sums {
    // Blue and red are sums of total weight 16 (9 + 3 + 3 + 1) and still have to be divided by it;
    // green leaves Reference as a finished mean.
    int32_t blue = 0, green = 0, red = 0;
};

// T must be the sample type of f. The window reaches 2 samples to the left of and above (x, y) but
// only 1 to the right and below, and all 16 positions are read, so tests of edge pixels pass an
// image from PaddedBy4.
template <class T>
Sums Reference(CRawImage& f, int32_t x, int32_t y, int32_t rowBit, int32_t colBit)
{
    Sums s;
    for (int32_t sy = y - 2; sy <= y + 1; ++sy) {
        for (int32_t sx = x - 2; sx <= x + 1; ++sx) {
            // Colours alternate with each step, so an odd distance from (x, y) flips the bit and
            // an even one keeps it; & 1 gives the right parity for negative distances too.
            const BayerColour c = BayerColourOf(rowBit ^ ((sy - y) & 1), colBit ^ ((sx - x) & 1));
            const bool cellX = sx == x - 1 || sx == x;
            const bool cellY = sy == y - 1 || sy == y;
            const int32_t v = f.At<T>(sx, sy);
            const int32_t weight = (cellX ? 3 : 1) * (cellY ? 3 : 1);
            if (c == BayerColour::Blue)
                s.blue += weight * v;
            else if (c == BayerColour::Red)
                s.red += weight * v;
            else if (cellX && cellY)
                s.green += v;
        }
    }
    // The half is dropped: greens of 80 and 81 give 80.
    s.green >>= 1;
    return s;
}

// The pixel at (x, y) of an 8-bit colour image.
void ExpectPixel(CRawImage& f, int32_t x, int32_t y, int32_t blue, int32_t green, int32_t red)
{
    EXPECT_EQ(f.At(x, y, 0), blue) << x << "," << y;
    EXPECT_EQ(f.At(x, y, 1), green) << x << "," << y;
    EXPECT_EQ(f.At(x, y, 2), red) << x << "," << y;
}

// Turns a percentage into 128ths and cuts the fraction: 100 gives 128, 150 gives 192, and 90 gives
// 115 rather than 115.2. The product stays within 32 bits for the gains the expected values use,
// at most 400.
int32_t Factor(int32_t gain)
{
    return gain * 128 / 100;
}

// A single shift at the end removes both scales, 4 bits for the weight of 16 and 7 for the factor,
// so the fraction of the mean takes part in the gain. A sum of 1615 at gain 150 gives 1615 * 192
// >> 11 = 151.
int32_t PlainRounding(int32_t sum, int32_t gain, int32_t maxValue)
{
    return std::min((sum * Factor(gain)) >> 11, maxValue);
}

// Drops the fraction of the mean first and multiplies in 16 bits, so the same 1615 gives 100 * 192
// >> 7 = 150. For 8-bit samples the mask changes nothing up to gain 200, as 255 * 256 = 65280
// still fits. At gain 100 both roundings reduce to sum >> 4.
int32_t VectorRounding(int32_t sum, int32_t gain)
{
    return std::min((((sum >> 4) * Factor(gain)) & 0xFFFF) >> 7, 255);
}

// ---- check order -----------------------------------------------------------

TEST(DemosaicChecks, RefusalsFollowTheCheckOrder)
{
    // Rows with two faults fix the order: a short destination together with a block of the wrong
    // type must report the size, so the descriptors are measured before the block's type counts.
    CRawImage src(8, 8, 8), dst(8, 8, 24);
    IMGDESC s = src.Describe(), d = dst.Describe();
    IMGBAYERPARAM b;
    IMGBAYERPARAM small = b;
    small.size = 71;
    IMGPARAM wrongType{88, IMGPARAM_CORRECT};
    IMGPARAM defaults = DefaultParam();
    IMGDESC shortDesc = d;
    shortDesc.size = 47;
    // Width 0 and null bits at once; IMG_ERR_WIDTH shows that the width is checked first.
    IMGDESC noWidth = s;
    noWidth.width = 0;
    noWidth.bits = nullptr;
    CRawImage colour(8, 8, 24);
    IMGDESC src24 = colour.Describe();
    IMGDESC zeroBits = s;
    zeroBits.bitCount = 0;
    IMGDESC badRoi = d;
    badRoi.roi.right = 9;
    ExpectResults(ImgDemosaic, {
        {"all missing", nullptr, nullptr, nullptr, IMG_ERR_NULL},
        {"no source", &d, nullptr, AsParam(b), IMG_ERR_NULL},
        {"no block", &d, &s, nullptr, IMG_ERR_NULL},
        {"short destination before a wrong block", &shortDesc, &s, &wrongType, IMG_ERR_SIZE},
        {"short source", &d, &shortDesc, AsParam(b), IMG_ERR_SIZE},
        {"block of another type", &d, &s, &wrongType, IMG_ERR_PARAMTYPE},
        {"block of 71 bytes", &d, &s, AsParam(small), IMG_ERR_SIZE},
        {"default block of size 0", &d, &s, &defaults, IMG_OK},
        {"destination ROI past the width", &badRoi, &s, AsParam(b), IMG_ERR_ROI},
        {"source width 0 before null bits", &d, &noWidth, AsParam(b), IMG_ERR_WIDTH},
        {"source bit count 0", &d, &zeroBits, AsParam(b), IMG_ERR_FORMAT},
        {"24-bit source", &d, &src24, AsParam(b), IMG_ERR_FORMAT},
    });
}

TEST(DemosaicChecks, ModesAndDepthPairings)
{
    // Here too a double fault tells the order: method 4 with 8-bit data and a 48-bit destination
    // gives IMG_ERR_MODE, not IMG_ERR_FORMAT.
    struct Case {
        const char* what;
        int32_t srcBits, dstBits, method, dataBits;
        IMGRESULT expected;
    } cases[] = {
        {"method 4", 8, 24, 4, 10, IMG_ERR_MODE},
        {"method -1", 8, 24, -1, 10, IMG_ERR_MODE},
        {"method 4 before the destination depth", 8, 48, 4, 10, IMG_ERR_MODE},
        {"16 bits with 11 data bits", 16, 48, 0, 11, IMG_ERR_MODE},
        {"16 bits ignore the method", 16, 48, 7, 12, IMG_OK},
        {"8 into 24", 8, 24, 3, 10, IMG_OK},
        {"8 into 32 with method 0", 8, 32, 0, 10, IMG_OK},
        {"8 into 32 with a vector method", 8, 32, 1, 10, IMG_ERR_FORMAT},
        {"8 into 48", 8, 48, 0, 10, IMG_ERR_FORMAT},
        {"8 into 8", 8, 8, 0, 10, IMG_ERR_FORMAT},
        {"16 into 64", 16, 64, 0, 16, IMG_OK},
        {"16 into 24", 16, 24, 0, 10, IMG_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        CRawImage src(8, 8, c.srcBits), dst(8, 8, c.dstBits);
        // A non-zero pattern, so that a refused call that cleared the destination would be caught.
        dst.FillSamples<uint8_t>(0xA5);
        const std::vector<uint8_t> before = dst.bytes;
        IMGBAYERPARAM b = BayerBlock(0, c.method);
        b.dataBits = c.dataBits;
        EXPECT_EQ(Demosaic(dst, src, b), c.expected) << c.what;
        if (c.expected != IMG_OK) {
            EXPECT_EQ(dst.bytes, before) << c.what << ": a refused call writes nothing";
        }
    }
}

// ---- worked examples ---------------------------------------------------------

TEST(DemosaicExamples, UniformFrameIsGreyWithEveryMethod)
{
    // Equal samples make each weighted sum 16 * 80 = 1280, and both roundings turn that into 80 at
    // gain 100, so one value serves every method. Width 40 gives the vector methods columns of
    // their own, 14 to 33.
    for (int32_t method = 0; method <= 3; ++method) {
        for (int32_t phase = 0; phase < 4; ++phase) {
            CRawImage src(40, 9, 8), dst(40, 9, 24);
            src.FillSamples<uint8_t>(80);
            ASSERT_EQ(Demosaic(dst, src, BayerBlock(phase, method)), IMG_OK);
            for (int32_t y = 2; y < 7; ++y)
                for (int32_t x = 2; x < 38; ++x)
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(dst.At(x, y, c), 80) << method << " " << x << "," << y;
        }
    }
}

TEST(DemosaicExamples, SixBySixWritesOnlyItsInteriorWithWeightNine)
{
    // Phase 0: the pixel at (2, 2) takes blue from (1, 2) and red from (2, 1).
    CRawImage src(6, 6, 8), dst(6, 6, 24);
    // Both samples lie inside the cell of (2, 2), one step left and one step up, and so weigh 3 *
    // 3 = 9.
    src.At(1, 2) = 160;  // 9 * 160 / 16 = 90
    src.At(2, 1) = 32;   // 9 * 32 / 16 = 18
    dst.FillSamples<uint8_t>(7);
    ASSERT_EQ(Demosaic(dst, src, BayerBlock(0)), IMG_OK);
    EXPECT_EQ(dst.At(2, 2, 0), 90);
    EXPECT_EQ(dst.At(2, 2, 2), 18);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            if (x < 2 || x > 3 || y < 2 || y > 3) {
                EXPECT_EQ(dst.At(x, y, 1), 7) << x << "," << y;
            }
}

TEST(DemosaicExamples, LayoutCountsFromTheSourceOrigin)
{
    std::mt19937 rng(5);
    CRawImage src(20, 10, 8), whole(20, 10, 24), part(20, 10, 24);
    src.Randomize(rng);
    for (int32_t phase = 0; phase < 4; ++phase) {
        ASSERT_EQ(Demosaic(whole, src, BayerBlock(phase)), IMG_OK);
        // Left and top are odd, so counting the layout from the ROI's corner would swap the
        // colours and break the match with the whole image.
        const IMGRECT roi{3, 1, 17, 9};
        ASSERT_EQ(Demosaic(part, roi, src, roi, BayerBlock(phase)), IMG_OK);
        // The ROI's own two-pixel frame is left out, because the pass without border completion
        // does not write it.
        for (int32_t y = roi.top + 2; y < roi.bottom - 2; ++y)
            for (int32_t x = roi.left + 2; x < roi.right - 2; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(part.At(x, y, c), whole.At(x, y, c)) << phase << " " << x << "," << y;
    }
}

TEST(DemosaicExamples, FlippedRowsComeFromTheBottomWithTheRowBitOfTheirOutputRow)
{
    std::mt19937 rng(6);
    CRawImage src(12, 11, 8), dst(12, 11, 24);
    src.Randomize(rng);
    const IMGRECT srcRoi{1, 1, 12, 10}, dstRoi{0, 2, 11, 11};
    IMGBAYERPARAM b = BayerBlock(1);
    b.flipVertical = 1;
    ASSERT_EQ(Demosaic(dst, dstRoi, src, srcRoi, b), IMG_OK);
    // Destination row T' + 2 from source row B - 3, row bit of i = 2 counted
    // from T.
    const int32_t i = 2;
    // With phase 1, top 1 and i = 2 this is 0, while the samples come from source row 10 - 1 - 2 =
    // 7.
    const int32_t rowBit = (1 ^ srcRoi.top ^ i) & 1;
    for (int32_t j = 2; j < 9; ++j) {
        const int32_t colBit = (0 ^ (srcRoi.left + j)) & 1;
        const Sums s = Reference<uint8_t>(src, srcRoi.left + j, srcRoi.bottom - 1 - i, rowBit, colBit);
        // At gain 100 the factor of 128 cancels out and leaves the sum divided by 16.
        ExpectPixel(dst, dstRoi.left + j, dstRoi.top + i, s.blue >> 4, s.green, s.red >> 4);
    }
}

TEST(DemosaicExamples, GainRoundingOfPlainAndVectorMethods)
{
    std::mt19937 rng(7);
    CRawImage src(48, 8, 8);
    // With means of 100 to 155, blue at gain 150 peaks at 155 * 192 >> 7 = 232 and is never
    // clamped, whereas red at 200 doubles and meets the clamp from a mean of 128 on.
    for (auto& v : src.bytes)
        v = uint8_t(100 + rng() % 56);  // around mid-grey
    for (int32_t method = 0; method <= 3; ++method) {
        CRawImage dst(48, 8, 24);
        ASSERT_EQ(Demosaic(dst, src, BayerBlock(0, method, 150, 200)), IMG_OK);
        // Columns 14 to 33 are the vector kernels' own (the bands rewrite
        // the others with method 0).
        for (int32_t y = 2; y < 6; ++y) {
            for (int32_t x = 14; x < 34; ++x) {
                const Sums s = Reference<uint8_t>(src, x, y, y & 1, x & 1);
                if (method == 0) {
                    ASSERT_EQ(dst.At(x, y, 0), PlainRounding(s.blue, 150, 255));
                    ASSERT_EQ(dst.At(x, y, 2), PlainRounding(s.red, 200, 255));
                } else {
                    ASSERT_EQ(dst.At(x, y, 0), VectorRounding(s.blue, 150)) << method;
                    ASSERT_EQ(dst.At(x, y, 2), VectorRounding(s.red, 200)) << method;
                }
                ASSERT_EQ(dst.At(x, y, 1), s.green);
            }
        }
    }
}

TEST(DemosaicExamples, HighBlueGainSaturatesFromMean43)
{
    // Gain 600 is the factor 768: 43 * 16 * 768 >> 11 = 258, clamped to 255, while 42 gives 252
    // and stays below the clamp.
    for (auto [value, blue] : {std::pair{43, 255}, std::pair{42, 252}}) {
        CRawImage src(8, 8, 8), dst(8, 8, 24);
        src.FillSamples<uint8_t>(uint8_t(value));
        ASSERT_EQ(Demosaic(dst, src, BayerBlock(0, DEMOSAIC_PLAIN, 600)), IMG_OK);
        EXPECT_EQ(dst.At(3, 3, 0), blue) << value;
    }
}

TEST(DemosaicExamples, FortyPixelBandsKeepMethodZeroOutsideColumns14To33)
{
    std::mt19937 rng(8);
    CRawImage src(40, 10, 8);
    src.Randomize(rng);
    CRawImage plain(40, 10, 24);
    // The gains must differ from 100, at which the two roundings agree and the final check on
    // differs would fail.
    ASSERT_EQ(Demosaic(plain, src, BayerBlock(2, DEMOSAIC_PLAIN, 170, 130)), IMG_OK);
    for (int32_t method = 1; method <= 3; ++method) {
        CRawImage vec(40, 10, 24);
        ASSERT_EQ(Demosaic(vec, src, BayerBlock(2, method, 170, 130)), IMG_OK);
        // Set once a vector pixel departs from method 0; without it the test would also pass if
        // the vector methods simply ran the plain one.
        bool differs = false;
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 40; ++x) {
                for (int c = 0; c < 3; ++c) {
                    if (x < 14 || x > 33) {
                        ASSERT_EQ(vec.At(x, y, c), plain.At(x, y, c)) << method << " " << x << "," << y;
                    } else {
                        differs |= vec.At(x, y, c) != plain.At(x, y, c);
                    }
                }
            }
        }
        EXPECT_TRUE(differs) << "method " << method << " rounds gained values in columns 14 to 33";
    }
}

// The source area [left, left + cols) x [top, top + rows) of f, with four
// more samples on every side: a sample outside the area is the one four
// columns or rows further in, as the border completion replaces it.
CRawImage PaddedBy4(CRawImage& f, int32_t left, int32_t top, int32_t cols, int32_t rows)
{
    CRawImage padded(cols + 8, rows + 8, 8);
    // Moves an outside index by 4, an even step that keeps its Bayer colour: -1 becomes 3 and n
    // becomes n - 4. The result lies inside the area only when n is at least 4.
    auto inside = [](int32_t v, int32_t n) { return v < 0 ? v + 4 : v >= n ? v - 4 : v; };
    for (int32_t y = -4; y < rows + 4; ++y)
        for (int32_t x = -4; x < cols + 4; ++x)
            padded.At(x + 4, y + 4) = f.At(left + inside(x, cols), top + inside(y, rows));
    return padded;
}

// Also true for coordinates outside the area, negative ones included.
// BorderCompletionWritesTheImageFrameNotTheRoiFrame relies on this: with the ROI's corner
// subtracted, pixels beyond the ROI count as frame and must stay unwritten too.
bool InFrame(int32_t x, int32_t y, int32_t cols, int32_t rows)
{
    return x < 2 || x >= cols - 2 || y < 2 || y >= rows - 2;
}

TEST(DemosaicExamples, BorderCompletionWritesTheImageFrameNotTheRoiFrame)
{
    std::mt19937 rng(9);
    CRawImage src(16, 12, 8), dst(16, 12, 24);
    src.Randomize(rng);
    dst.FillSamples<uint8_t>(1);
    IMGBAYERPARAM b = BayerBlock(3, DEMOSAIC_PLAIN, 120, 90);
    b.fillBorder = 1;
    const IMGRECT roi{3, 3, 12, 10};
    ASSERT_EQ(Demosaic(dst, roi, src, roi, b), IMG_OK);
    // Without a flip the completion reads the whole source image rather than the ROI, so the
    // padding starts at the image's edges.
    CRawImage padded = PaddedBy4(src, 0, 0, 16, 12);
    for (int32_t y = 0; y < 12; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            if (InFrame(x, y, 16, 12)) {
                // The bits come from the unpadded x and y; the offset of 4 is even and would not
                // change them. Phase 3 sets both origin bits.
                const Sums s = Reference<uint8_t>(padded, x + 4, y + 4, (3 ^ y) & 1, ((3 >> 1) ^ x) & 1);
                ExpectPixel(dst, x, y, PlainRounding(s.blue, 120, 255), s.green, PlainRounding(s.red, 90, 255));
            } else if (InFrame(x - roi.left, y - roi.top, 9, 7)) {
                EXPECT_EQ(dst.At(x, y, 0), 1) << "the ROI's own frame stays: " << x << "," << y;
            }
        }
    }
}

TEST(DemosaicExamples, FlippedBorderCompletionWritesTheRoiFrame)
{
    std::mt19937 rng(15);
    CRawImage src(15, 13, 8), dst(15, 13, 24);
    src.Randomize(rng);
    IMGBAYERPARAM b = BayerBlock(2);
    b.fillBorder = 1;
    b.flipVertical = 1;
    const IMGRECT srcRoi{3, 2, 12, 11}, dstRoi{1, 1, 10, 10};
    ASSERT_EQ(Demosaic(dst, dstRoi, src, srcRoi, b), IMG_OK);
    // The area read is the source ROI; output row i takes reference row
    // B - 1 - i, so the padded area is read upside down.
    CRawImage padded = PaddedBy4(src, srcRoi.left, srcRoi.top, 9, 9);
    for (int32_t i = 0; i < 9; ++i) {
        for (int32_t j = 0; j < 9; ++j) {
            if (!InFrame(j, i, 9, 9))
                continue;
            const int32_t rowBit = (2 ^ srcRoi.top ^ i) & 1;
            const int32_t colBit = ((2 >> 1) ^ srcRoi.left ^ j) & 1;
            // 8 - i is the mirrored row within the 9-row area and + 4 skips the padding, so output
            // row 0 reads padded row 12.
            const Sums s = Reference<uint8_t>(padded, j + 4, 8 - i + 4, rowBit, colBit);
            ExpectPixel(dst, dstRoi.left + j, dstRoi.top + i, s.blue >> 4, s.green, s.red >> 4);
        }
    }
}

TEST(DemosaicExamples, BorderCompletionAloneFillsAFourBySixImage)
{
    std::mt19937 rng(10);
    // 4 is the smallest side the replacement rule can serve, since the sample four further in must
    // exist.
    CRawImage src(4, 6, 8), dst(4, 6, 24);
    src.Randomize(rng);
    IMGBAYERPARAM b = BayerBlock(0);
    b.fillBorder = 1;
    ASSERT_EQ(Demosaic(dst, src, b), IMG_OK);
    // The interior pass writes nothing at width 4; every pixel comes from
    // the completion.
    CRawImage padded = PaddedBy4(src, 0, 0, 4, 6);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            const Sums s = Reference<uint8_t>(padded, x + 4, y + 4, y & 1, x & 1);
            ExpectPixel(dst, x, y, std::min(s.blue >> 4, 255), s.green, std::min(s.red >> 4, 255));
        }
    }
}

TEST(DemosaicExamples, BorderCompletionLeavesAreasBelowFour)
{
    // With 3 columns no sample lies four further in, so the completion writes nothing, yet the
    // call still succeeds.
    CRawImage src(3, 8, 8), dst(3, 8, 24);
    src.FillSamples<uint8_t>(50);
    dst.FillSamples<uint8_t>(9);
    const std::vector<uint8_t> before = dst.bytes;
    IMGBAYERPARAM b = BayerBlock(0);
    b.fillBorder = 1;
    ASSERT_EQ(Demosaic(dst, src, b), IMG_OK);
    EXPECT_EQ(dst.bytes, before);
}

TEST(DemosaicExamples, SixteenBitOutputStaysWithinTheDataBits)
{
    std::mt19937 rng(11);
    for (int32_t dstBits : {48, 64}) {
        CRawImage src(37, 9, 16), dst(37, 9, dstBits);
        for (int32_t y = 0; y < 9; ++y)
            for (int32_t x = 0; x < 37; ++x)
                src.At<uint16_t>(x, y) = uint16_t(rng() % 4096);
        // 0xBEEF is 48879, above the 12-bit maximum of 4095, so a kept sample cannot be taken for
        // a computed one.
        dst.FillSamples<uint16_t>(0xBEEF);
        IMGBAYERPARAM b = BayerBlock(1, 0, 350, 180);
        b.dataBits = 12;
        ASSERT_EQ(Demosaic(dst, src, b), IMG_OK);
        for (int32_t y = 2; y < 7; ++y) {
            for (int32_t x = 2; x < 35; ++x) {
                const Sums s = Reference<uint16_t>(src, x, y, (1 ^ y) & 1, x & 1);
                // Gain 350 is the factor 448, so a mean of 1171 would give 4098 and is cut to
                // 4095: the limit follows dataBits, not the 16-bit sample.
                ASSERT_EQ(dst.At<uint16_t>(x, y, 0), PlainRounding(s.blue, 350, 4095));
                ASSERT_EQ(dst.At<uint16_t>(x, y, 1), s.green);
                ASSERT_EQ(dst.At<uint16_t>(x, y, 2), PlainRounding(s.red, 180, 4095));
                if (dstBits == 64) {
                    ASSERT_EQ(dst.At<uint16_t>(x, y, 3), 0xBEEF) << "the fourth sample is kept";
                }
            }
        }
    }
}

TEST(DemosaicExamples, EightIntoThirtyTwoKeepsTheFourthByte)
{
    CRawImage src(8, 8, 8), dst(8, 8, 32);
    src.FillSamples<uint8_t>(90);
    dst.FillSamples<uint8_t>(0x33);
    ASSERT_EQ(Demosaic(dst, src, BayerBlock(0)), IMG_OK);
    ExpectPixel(dst, 3, 3, 90, 90, 90);
    EXPECT_EQ(dst.At(3, 3, 3), 0x33);
}

// ---- gains the arithmetic cannot hold ------------------------------------------

TEST(DemosaicGains, VectorMethodsHoldGainsAt200)
{
    CRawImage src(48, 8, 8);
    // At gain 200 the factor 256 gives 43 * 256 >> 7 = 86. Gain 600 without the limit would give
    // 258, clamped to 255, as HighBlueGainSaturatesFromMean43 expects of method 0.
    src.FillSamples<uint8_t>(43);
    CRawImage at200(48, 8, 24), at600(48, 8, 24);
    ASSERT_EQ(Demosaic(at200, src, BayerBlock(0, DEMOSAIC_VEC256, 200, 200)), IMG_OK);
    ASSERT_EQ(Demosaic(at600, src, BayerBlock(0, DEMOSAIC_VEC256, 600, 600)), IMG_OK);
    // Whole images are compared, so the columns rewritten with method 0 must use the held gains
    // too.
    EXPECT_EQ(at600.bytes, at200.bytes);
    EXPECT_EQ(at200.At(20, 4, 0), 86);
}

TEST(DemosaicGains, NegativeGainsGiveBlackAndHugeGainsSaturate)
{
    CRawImage src(8, 8, 16), dst(8, 8, 48);
    src.FillSamples<uint16_t>(65535);
    // 100000000 * 128 does not fit in 32 bits, so the product cannot be formed as in Factor; the
    // result has to be the maximum and not a wrapped value. Likewise a negative gain must end at
    // 0, not wrap round to a bright sample.
    IMGBAYERPARAM b = BayerBlock(0, 0, -50, 100000000);
    b.dataBits = 16;
    ASSERT_EQ(Demosaic(dst, src, b), IMG_OK);
    EXPECT_EQ(dst.At<uint16_t>(3, 3, 0), 0);
    EXPECT_EQ(dst.At<uint16_t>(3, 3, 2), 65535);
    CRawImage src8(8, 8, 8), dst8(8, 8, 24);
    src8.FillSamples<uint8_t>(1);
    ASSERT_EQ(Demosaic(dst8, src8, BayerBlock(0, 0, -1, INT32_MAX)), IMG_OK);
    EXPECT_EQ(dst8.At(3, 3, 0), 0);
    EXPECT_EQ(dst8.At(3, 3, 2), 255);
}

// ---- kernels against the rule ----------------------------------------------------

std::vector<int32_t> FeatureLevels()
{
    return KernelFeatureWords(true);
}

struct RandomCase {
    int32_t width;
    IMGRECT srcRoi, dstRoi;
    int32_t phase;
    bool flip;
    int32_t gainB, gainR;
};

// w is the ROI's width. left is at most 3 and the ROIs end by row 10, so both fit images w + 6
// wide with the 14 rows the callers allocate. maxGain is inclusive and has no effect with
// unitGains.
RandomCase MakeCase(std::mt19937& rng, int32_t w, int32_t phase, bool flip, bool unitGains, int32_t maxGain)
{
    RandomCase c{};
    c.width = w + 6;
    const int32_t h = 5 + int32_t(rng() % 4);
    // Any rows, but the same columns in both images: the band passes place
    // their bands by each image's own ROI, which matches only so.
    const int32_t left = int32_t(rng() % 4), st = int32_t(rng() % 3), dt = int32_t(rng() % 3);
    c.srcRoi = {left, st, left + w, st + h};
    // The destination may be one row shorter, so the common height is the smaller of the two; with
    // 4 rows the interior pass has nothing to write.
    c.dstRoi = {left, dt, left + w, dt + h - int32_t(rng() % 2)};
    c.phase = phase;
    c.flip = flip;
    c.gainB = unitGains ? 100 : int32_t(rng() % (maxGain + 1));
    c.gainR = unitGains ? 100 : int32_t(rng() % (maxGain + 1));
    return c;
}

TEST(DemosaicKernels, PlainKernelFollowsTheRuleOnRandomFrames)
{
    std::mt19937 rng(12);
    // 5 is the narrowest ROI with an interior column, column 2.
    for (int32_t w = 5; w <= 40; ++w) {
        for (int32_t phase = 0; phase < 4; ++phase) {
            for (bool flip : {false, true}) {
                const RandomCase c = MakeCase(rng, w, phase, flip, false, 400);
                CRawImage src(c.width, 14, 8), dst(c.width, 14, 24);
                src.Randomize(rng);
                IMGBAYERPARAM b = BayerBlock(phase, DEMOSAIC_PLAIN, c.gainB, c.gainR);
                b.flipVertical = flip;
                // Feature word 0 selects the plain kernel. This test ties that kernel to
                // Reference, and the tests after it use it as the reference for the other feature
                // words.
                ASSERT_EQ(Demosaic(dst, c.dstRoi, src, c.srcRoi, b, 0), IMG_OK);
                const int32_t cols = std::min(c.srcRoi.right - c.srcRoi.left, c.dstRoi.right - c.dstRoi.left);
                const int32_t rows = std::min(c.srcRoi.bottom - c.srcRoi.top, c.dstRoi.bottom - c.dstRoi.top);
                for (int32_t i = 2; i < rows - 2; ++i) {
                    // A flip counts from the bottom of the source ROI even when the destination is
                    // a row shorter; the row bit keeps following i.
                    const int32_t y = flip ? c.srcRoi.bottom - 1 - i : c.srcRoi.top + i;
                    const int32_t rowBit = (phase ^ c.srcRoi.top ^ i) & 1;
                    for (int32_t j = 2; j < cols - 2; ++j) {
                        const int32_t x = c.srcRoi.left + j;
                        const Sums s = Reference<uint8_t>(src, x, y, rowBit, ((phase >> 1) ^ x) & 1);
                        const int32_t dx = c.dstRoi.left + j, dy = c.dstRoi.top + i;
                        ASSERT_EQ(dst.At(dx, dy, 0), PlainRounding(s.blue, c.gainB, 255));
                        ASSERT_EQ(dst.At(dx, dy, 1), s.green);
                        ASSERT_EQ(dst.At(dx, dy, 2), PlainRounding(s.red, c.gainR, 255));
                    }
                }
            }
        }
    }
}

// Runs one case with every method at every feature level and compares with
// the plain kernels of the same rounding (feature word 0), and, with gains of
// 100, every method with method 0 over the ROI's interior.
void CompareEightBit(std::mt19937& rng, const RandomCase& c)
{
    CRawImage src(c.width, 14, 8);
    src.Randomize(rng);
    // Every run starts from a copy of this random destination, so a kernel that writes outside its
    // rows or columns is caught as well as one that computes a wrong pixel.
    CRawImage start(c.width, 14, 24);
    start.Randomize(rng);
    IMGBAYERPARAM b = BayerBlock(c.phase, DEMOSAIC_PLAIN, c.gainB, c.gainR);
    b.flipVertical = c.flip;
    b.fillBorder = int32_t(rng() % 2);
    CRawImage method0 = start;
    ASSERT_EQ(Demosaic(method0, c.dstRoi, src, c.srcRoi, b, 0), IMG_OK);
    for (int32_t method = 0; method <= 3; ++method) {
        b.method = method;
        // Computed anew for each method, since methods 1 to 3 round gained values differently from
        // method 0.
        CRawImage reference = start;
        ASSERT_EQ(Demosaic(reference, c.dstRoi, src, c.srcRoi, b, 0), IMG_OK);
        for (int32_t features : FeatureLevels()) {
            CRawImage out = start;
            ASSERT_EQ(Demosaic(out, c.dstRoi, src, c.srcRoi, b, features), IMG_OK);
            ASSERT_EQ(FirstDifference(out, reference), "")
                << "width " << c.width - 6 << " phase " << c.phase << " flip " << c.flip << " method " << method
                << " features " << features << " gains " << c.gainB << "," << c.gainR;
        }
        if (c.gainB != 100 || c.gainR != 100)
            continue;
        const int32_t cols = std::min(c.srcRoi.right - c.srcRoi.left, c.dstRoi.right - c.dstRoi.left);
        const int32_t rows = std::min(c.srcRoi.bottom - c.srcRoi.top, c.dstRoi.bottom - c.dstRoi.top);
        for (int32_t i = 2; i < rows - 2; ++i)
            for (int32_t j = 2; j < cols - 2; ++j)
                for (int ch = 0; ch < 3; ++ch)
                    ASSERT_EQ(reference.At(c.dstRoi.left + j, c.dstRoi.top + i, ch),
                              method0.At(c.dstRoi.left + j, c.dstRoi.top + i, ch))
                        << "gains of 100 give the pixels of method 0";
    }
}

TEST(DemosaicKernels, VectorKernelsMatchThePlainKernelOnRandomFrames)
{
    std::mt19937 rng(13);
    for (int32_t w = 5; w <= 80; ++w) {
        for (int32_t phase = 0; phase < 4; ++phase) {
            for (bool flip : {false, true}) {
                // Gains of 100 and others in turn, over every width, phase
                // and direction.
                const bool unitGains = ((w + phase) & 1) == 0;
                // Drawing up to 300 also covers gains past 200, where the vector methods hold
                // them.
                CompareEightBit(rng, MakeCase(rng, w, phase, flip, unitGains, unitGains ? 100 : 300));
            }
        }
    }
}

TEST(DemosaicKernels, MethodZeroKernelsAgreeAtEveryGain)
{
    // Factors below and above what 16-bit halves hold (65536), up to where
    // the gain is held.
    const int32_t gains[] = {0, 1, 99, 201, 1000, 25000, 51199, 51200, 411206, 2000000};
    std::mt19937 rng(16);
    for (int32_t gainB : gains) {
        for (int32_t gainR : gains) {
            // Passing true for unitGains keeps MakeCase from drawing gains, as both are set right
            // below.
            RandomCase c = MakeCase(rng, 40 + int32_t(rng() % 30), int32_t(rng() % 4), rng() % 2 == 0, true, 100);
            c.gainB = gainB;
            c.gainR = gainR;
            CompareEightBit(rng, c);
        }
    }
}

TEST(DemosaicKernels, SixteenBitVectorKernelMatchesThePlainKernel)
{
    std::mt19937 rng(14);
    // 11 is left out because a 16-bit source with 11 data bits is refused.
    const int32_t dataBits[] = {10, 12, 13, 14, 16};
    for (int32_t w = 5; w <= 60; ++w) {
        for (int32_t phase = 0; phase < 4; ++phase) {
            for (bool flip : {false, true}) {
                const RandomCase c = MakeCase(rng, w, phase, flip, rng() % 2 == 0, 1700);
                CRawImage src(c.width, 14, 16);
                // The samples use all 16 bits whatever dataBits says, so inputs above the data
                // maximum are compared too.
                src.Randomize(rng);
                CRawImage start(c.width, 14, 48);
                start.Randomize(rng);
                IMGBAYERPARAM b = BayerBlock(phase, DEMOSAIC_PLAIN, c.gainB, c.gainR);
                b.flipVertical = flip;
                b.dataBits = dataBits[rng() % 5];
                CRawImage reference = start;
                ASSERT_EQ(Demosaic(reference, c.dstRoi, src, c.srcRoi, b, 0), IMG_OK);
                for (int32_t features : FeatureLevels()) {
                    CRawImage out = start;
                    ASSERT_EQ(Demosaic(out, c.dstRoi, src, c.srcRoi, b, features), IMG_OK);
                    ASSERT_EQ(FirstDifference(out, reference), "") << "width " << w << " features " << features;
                }
            }
        }
    }
}

}  // namespace

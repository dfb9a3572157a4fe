// ImgExpandRows and ImgSensorDecode: packed rows, the field-merge layouts
// with a raw buffer whose samples tell where they came from, and the YUV
// conversion of both kernels against the formula.
#include "imaging/SensorDecode.h"
#include "imaging/kernels/YuvKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"

namespace {

IMGCORRPARAM Mode(int32_t mode, int32_t flip = 0)
{
    IMGCORRPARAM b;
    b.mode = mode;
    b.flip = flip;
    return b;
}

// ---- row expansion -------------------------------------------------------------

// A frame whose first bytes hold its rows packed: pixel (x, y) of a row of
// packedWidth pixels carries 1 + x + 1000 y in its bytes.
uint32_t PixelTag(int32_t x, int32_t y)
{
    return uint32_t(1 + x + 1000 * y);
}

void Pack(CRawImage& f, int32_t packedWidth, int32_t rows)
{
    const int32_t bytes = f.bitCount / 8;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < packedWidth; ++x) {
            const uint32_t tag = PixelTag(x, y);
            std::memcpy(f.bytes.data() + (size_t(y) * packedWidth + x) * bytes, &tag, size_t(bytes));
        }
}

uint32_t TagAt(CRawImage& f, int32_t x, int32_t y)
{
    uint32_t tag = 0;
    std::memcpy(&tag, f.Row(y) + x * (f.bitCount / 8), size_t(f.bitCount / 8));
    return tag;
}

TEST(ExpandRows, PackedRowsMoveToTheirStride)
{
    struct Case {
        int32_t bitCount, width, roiRight, mode, packedWidth;
    } cases[] = {
        {8, 1001, 1001, 6, 1002},  // even packing: rows of 1002, pixels 0 to 1000 moved
        {8, 1001, 1001, 0, 1001},
        {16, 37, 36, 0, 36},  // one column less than the image, as odd-width sensors deliver
        {24, 30, 30, 6, 30},
        {16, 33, 33, 6, 34},
    };
    for (const Case& c : cases) {
        CRawImage f(c.width, 5, c.bitCount, 8);
        Pack(f, c.packedWidth, 5);
        IMGDESC d = f.Describe({0, 0, c.roiRight, 5});
        IMGCORRPARAM b = Mode(c.mode);
        ASSERT_EQ(ImgExpandRows(&d, nullptr, AsParam(b), nullptr, 0), IMG_OK);
        const uint32_t mask = c.bitCount == 32 ? ~0u : (1u << c.bitCount) - 1;
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < c.roiRight; ++x)
                ASSERT_EQ(TagAt(f, x, y), PixelTag(x, y) & mask) << c.bitCount << " mode " << c.mode << " " << x << "," << y;
    }
}

TEST(ExpandRows, DefaultsFormatsAndShortStrides)
{
    CRawImage f(10, 4, 8, 6);
    Pack(f, 10, 4);
    IMGDESC d = f.Describe();
    IMGPARAM defaults = DefaultParam();
    ASSERT_EQ(ImgExpandRows(&d, nullptr, &defaults, nullptr, 0), IMG_OK);
    EXPECT_EQ(TagAt(f, 9, 3), PixelTag(9, 3) & 0xFF);

    CRawImage wide(10, 4, 32);
    IMGDESC d32 = wide.Describe();
    EXPECT_EQ(ImgExpandRows(&d32, nullptr, &defaults, nullptr, 0), IMG_ERR_FORMAT);

    // A stride below the packed rows would read past the buffer.
    CRawImage narrow(11, 4, 8);  // stride 12
    IMGDESC dn = narrow.Describe();
    IMGCORRPARAM even = Mode(6);
    dn.stride = 11;
    EXPECT_EQ(ImgExpandRows(&dn, nullptr, AsParam(even), nullptr, 0), IMG_ERR_STRIDE);

    IMGCORRPARAM small = Mode(0);
    small.size = 87;
    EXPECT_EQ(ImgExpandRows(&d, nullptr, AsParam(small), nullptr, 0), IMG_ERR_SIZE);
    EXPECT_EQ(ImgExpandRows(&d, nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
    IMGPARAM bayer{72, IMGPARAM_BAYER};
    EXPECT_EQ(ImgExpandRows(&d, nullptr, &bayer, nullptr, 0), IMG_ERR_PARAMTYPE);
}

// ---- field merge -----------------------------------------------------------------

// The layouts as the sensors write them: samples between lines (0: the
// source stride), where the fields start, how many pairs.
struct Layout {
    int32_t mode;
    int64_t step, fieldA, fieldB;
    int32_t maxPairs;
};
constexpr Layout kLayouts[] = {
    {1, 1600, 0, 1051200, 657},
    {2, 0, 0, 2102100, 775},
    {3, 2894, 14675, 3089053, 960},
    {4, 2894, 226052, 3160568, 960},
    {5, 2560, 12800, 2608640, 960},
};

// A raw buffer in which every sample is a hash of its own position, so that
// a copied line shows where it was read.
struct RawBuffer {
    CRawImage frame;
    RawBuffer(int32_t bitCount, int32_t width, int64_t samples)
        : frame(width, int32_t((samples + width - 1) / width), bitCount)
    {
        const int32_t size = bitCount / 8;
        for (size_t i = 0; i * size < frame.bytes.size(); ++i) {
            const uint32_t v = uint32_t(i * 2654435761u) >> 13;
            std::memcpy(frame.bytes.data() + i * size, &v, size_t(size));
        }
    }
};

// The lines of the merged picture in destination order: (field, line).
std::vector<std::pair<char, int32_t>> ExpectedLines(const Layout& l, int32_t firstPair, int32_t pairs, bool flip)
{
    std::vector<std::pair<char, int32_t>> lines;
    for (int32_t k = firstPair; k < firstPair + pairs; ++k) {
        if (l.mode == 2 && !flip) {
            lines.push_back({'B', k});
            lines.push_back({'A', k + 1});
        } else if (l.mode == 2) {
            lines.push_back({'B', k});
            lines.push_back({'A', k});
        } else {
            lines.push_back({'A', k});
            lines.push_back({'B', k});
        }
    }
    return lines;
}

// One raw buffer per sample size, 600 samples wide and long enough for every
// layout's pairs up to 1000 rows, made once: filling it is the slow part.
CRawImage& SharedRaw(int32_t bitCount)
{
    static RawBuffer raw8(8, 600, 3160568 + 962 * 2894 + 600);
    static RawBuffer raw16(16, 600, 3160568 + 962 * 2894 + 600);
    return bitCount == 8 ? raw8.frame : raw16.frame;
}

void CheckMerge(const Layout& l, int32_t bitCount, bool flip, IMGRECT roi)
{
    const int32_t sample = bitCount / 8;
    const int32_t firstPair = roi.top / 2;
    const int32_t pairs = std::min(roi.bottom / 2, l.maxPairs) - firstPair;
    CRawImage& raw = SharedRaw(bitCount);
    const int64_t stepSamples = l.step ? l.step : raw.stride / sample;
    const int32_t rows = 2 * pairs + 3;
    CRawImage dst(roi.right - roi.left + 5, rows, bitCount);
    dst.FillSamples<uint8_t>(0xEE);
    IMGDESC s = raw.Describe(roi);
    IMGDESC d = dst.Describe();
    IMGCORRPARAM b = Mode(l.mode, flip);
    ASSERT_EQ(ImgSensorDecode(&d, &s, AsParam(b), nullptr, 0), IMG_OK);
    const auto lines = ExpectedLines(l, firstPair, pairs, flip);
    const size_t lineBytes = size_t(roi.right - roi.left) * sample;
    for (size_t t = 0; t < lines.size(); ++t) {
        const int64_t fieldStart = lines[t].first == 'A' ? l.fieldA : l.fieldB;
        const int64_t offset = (fieldStart + lines[t].second * stepSamples + roi.left) * sample;
        const int32_t row = flip ? rows - 1 - int32_t(t) : int32_t(t);
        ASSERT_EQ(std::memcmp(dst.Row(row), raw.bytes.data() + offset, lineBytes), 0)
            << "mode " << l.mode << " bits " << bitCount << " flip " << flip << " line " << t << " = "
            << lines[t].first << lines[t].second;
        ASSERT_EQ(dst.Row(row)[lineBytes], 0xEE) << "nothing after the line";
    }
    const int32_t untouched = flip ? 0 : rows - 1;
    EXPECT_EQ(dst.Row(untouched)[0], 0xEE);
}

TEST(SensorDecodeMerge, EveryLayoutDepthAndDirection)
{
    for (const Layout& l : kLayouts)
        for (int32_t bitCount : {8, 16})
            for (bool flip : {false, true})
                CheckMerge(l, bitCount, flip, {0, 0, 64, 10});
}

TEST(SensorDecodeMerge, CropCountsSamplesAndLinePairsTheSameInEveryLayout)
{
    // Columns 7 to 70 of every line, pairs 3 and 4 (rows 6 to 9 of the
    // merged picture; the odd top 7 starts at pair 3 as well).
    for (const Layout& l : kLayouts)
        for (int32_t bitCount : {8, 16})
            for (bool flip : {false, true})
                for (int32_t top : {6, 7})
                    CheckMerge(l, bitCount, flip, {7, top, 71, 10});
}

TEST(SensorDecodeMerge, PairsStopAtTheLayoutMaximum)
{
    CheckMerge(kLayouts[0], 8, false, {0, 0, 16, 2000});  // 657 pairs, not 1000
}

TEST(SensorDecodeMerge, BuffersTooSmallAreRefusedBeforeWriting)
{
    // Mode 1 with 4 pairs of 32-sample lines reads up to sample
    // 1051200 + 3 * 1600 + 32: a raw buffer of 33001 rows of 32 samples.
    RawBuffer raw(8, 32, 1051200 + 3 * 1600 + 32);
    ASSERT_EQ(raw.frame.height, 33001);
    struct Case {
        const char* what;
        int32_t rawRows;
        IMGRECT srcRoi;
        int32_t dstWidth, dstRows;
        IMGRECT dstRoi;
        int32_t flip;
        IMGRESULT expected;
    } cases[] = {
        {"exactly enough", 33001, {0, 0, 32, 8}, 32, 8, {0, 0, 32, 8}, 0, IMG_OK},
        {"flipped into a ROI of 8 rows", 33001, {0, 0, 32, 8}, 32, 9, {0, 0, 32, 8}, 1, IMG_OK},
        {"last line past the raw buffer", 33000, {0, 0, 32, 8}, 32, 8, {0, 0, 32, 8}, 0, IMG_ERR_SIZE},
        {"more pairs than the raw buffer holds", 33001, {0, 0, 32, 10}, 32, 10, {0, 0, 32, 10}, 0, IMG_ERR_SIZE},
        {"fewer destination rows than lines", 33001, {0, 0, 32, 8}, 32, 7, {0, 0, 32, 7}, 0, IMG_ERR_ROI},
        {"flipped into a lower ROI", 33001, {0, 0, 32, 8}, 32, 8, {0, 1, 32, 8}, 1, IMG_ERR_ROI},
        {"lines wider than the destination", 33001, {0, 0, 32, 8}, 31, 8, {0, 0, 31, 8}, 0, IMG_ERR_ROI},
    };
    for (const Case& c : cases) {
        CRawImage target(c.dstWidth, c.dstRows, 8);
        target.FillSamples<uint8_t>(0xEE);
        const std::vector<uint8_t> empty = target.bytes;
        IMGDESC td = target.Describe(c.dstRoi);
        IMGDESC ts = raw.frame.Describe(c.srcRoi);
        ts.height = c.rawRows;
        IMGCORRPARAM cb = Mode(1, c.flip);
        EXPECT_EQ(ImgSensorDecode(&td, &ts, AsParam(cb), nullptr, 0), c.expected) << c.what;
        if (c.expected != IMG_OK) {
            EXPECT_EQ(target.bytes, empty) << c.what;
        }
    }
}

TEST(SensorDecodeChecks, ModesAndPairings)
{
    struct Case {
        int32_t mode, dstBits, srcBits;
        IMGRESULT expected;
    } cases[] = {
        {6, 8, 8, IMG_ERR_MODE},     {0, 24, 32, IMG_ERR_MODE},  {9, 8, 8, IMG_ERR_MODE},
        {-1, 8, 8, IMG_ERR_MODE},    {3, 8, 16, IMG_ERR_FORMAT}, {3, 24, 24, IMG_ERR_FORMAT},
        {7, 24, 8, IMG_ERR_FORMAT},  {8, 32, 16, IMG_ERR_FORMAT}, {7, 24, 16, IMG_OK},
    };
    for (const Case& c : cases) {
        CRawImage dst(8, 4, c.dstBits), src(8, 4, c.srcBits);
        IMGDESC d = dst.Describe(), s = src.Describe();
        IMGCORRPARAM b = Mode(c.mode);
        EXPECT_EQ(ImgSensorDecode(&d, &s, AsParam(b), nullptr, 0), c.expected) << "mode " << c.mode;
    }
    CRawImage dst(8, 4, 24), src(8, 4, 16);
    IMGDESC d = dst.Describe(), s = src.Describe();
    IMGPARAM defaults = DefaultParam();
    EXPECT_EQ(ImgSensorDecode(&d, &s, &defaults, nullptr, 0), IMG_ERR_MODE);
    EXPECT_EQ(ImgSensorDecode(&d, nullptr, &defaults, nullptr, 0), IMG_ERR_NULL);
    IMGDESC shortSrc = s;
    shortSrc.size = 40;
    EXPECT_EQ(ImgSensorDecode(&d, &shortSrc, &defaults, nullptr, 0), IMG_ERR_SIZE);
}

// ---- YUV 4:2:2 -----------------------------------------------------------------

uint16_t Sample(int32_t luma, int32_t chroma)
{
    return uint16_t(luma | (chroma + 128) << 8);
}

std::vector<int32_t> YuvLevels()
{
    return KernelFeatureWords(false);
}

IMGRESULT Yuv(int32_t features, CRawImage& dst, IMGRECT dstRoi, CRawImage& src, IMGRECT srcRoi, int32_t mode = 7,
              int32_t flip = 0)
{
    IMGDESC d = dst.Describe(dstRoi), s = src.Describe(srcRoi);
    IMGCORRPARAM b = Mode(mode, flip);
    return ImgSensorDecodeFor(features, &d, &s, AsParam(b));
}

// The pixel formula of the plain kernel follows the rule: R = Y + 1.14 V,
// G = Y - 0.395 U - 0.581 V, B = Y + 2.032 U in double precision, each
// truncated toward zero and clamped; every kernel is then held to it.
TEST(SensorDecodeYuv, PixelFormulaFollowsTheRule)
{
    auto rule = [](double x) { return int(std::clamp(std::trunc(x), 0.0, 255.0)); };
    for (int32_t y : {0, 1, 77, 128, 254, 255})
        for (int32_t u = -128; u < 128; u += 5)
            for (int32_t v = -128; v < 128; v += 7) {
                uint8_t bgr[3];
                YuvPixel(y, u, v, bgr);
                ASSERT_EQ(bgr[2], rule(y + 1.14 * v)) << y << " " << u << " " << v;
                ASSERT_EQ(bgr[1], rule(y - 0.395 * u - 0.581 * v)) << y << " " << u << " " << v;
                ASSERT_EQ(bgr[0], rule(y + 2.032 * u)) << y << " " << u << " " << v;
            }
    // White, and blue from the largest U (2.032 x 127 clamped).
    uint8_t white[3], blue[3];
    YuvPixel(255, 0, 0, white);
    YuvPixel(0, 127, 0, blue);
    EXPECT_EQ(std::vector<int>(white, white + 3), (std::vector<int>{255, 255, 255}));
    EXPECT_EQ(std::vector<int>(blue, blue + 3), (std::vector<int>{255, 0, 0}));
}

// Both YUV modes, at every kernel level, give the pixels of the formula.
TEST(SensorDecodeYuv, ModesAndLevelsGiveTheFormula)
{
    for (int32_t features : YuvLevels())
        for (int32_t mode : {7, 8}) {
            CRawImage src(2, 2, 16), dst(2, 2, 24);
            src.At<uint16_t>(0, 0) = Sample(255, 0);
            src.At<uint16_t>(1, 0) = Sample(255, 0);
            src.At<uint16_t>(0, 1) = Sample(0, 127);
            src.At<uint16_t>(1, 1) = Sample(9, -40);
            ASSERT_EQ(Yuv(features, dst, {0, 0, 2, 2}, src, {0, 0, 2, 2}, mode), IMG_OK);
            uint8_t expected[3];
            YuvPixel(255, 0, 0, expected);
            EXPECT_EQ(std::memcmp(&dst.At(0, 0), expected, 3), 0) << features << " " << mode;
            YuvPixel(9, 127, -40, expected);
            EXPECT_EQ(std::memcmp(&dst.At(1, 1), expected, 3), 0) << features << " " << mode;
        }
}

// Converts one row per chroma pair, each pair of pixels sharing the row's U
// and V with the lumas given, and compares every pixel with the plain
// kernel's formula.
void CheckChroma(int32_t features, const std::vector<std::pair<int32_t, int32_t>>& chroma,
                 const std::vector<int32_t>& lumas)
{
    const int32_t width = int32_t(lumas.size()) * 2;
    CRawImage src(width, int32_t(chroma.size()), 16), dst(width, int32_t(chroma.size()), 24);
    for (size_t r = 0; r < chroma.size(); ++r)
        for (int32_t x = 0; x < width; ++x)
            src.At<uint16_t>(x, int32_t(r)) =
                Sample(lumas[size_t(x / 2)] ^ (x & 1), (x & 1) ? chroma[r].second : chroma[r].first);
    ASSERT_EQ(Yuv(features, dst, {0, 0, dst.width, dst.height}, src, {0, 0, src.width, src.height}), IMG_OK);
    for (size_t r = 0; r < chroma.size(); ++r) {
        for (int32_t x = 0; x < width; ++x) {
            uint8_t expected[3];
            const int32_t luma = lumas[size_t(x / 2)] ^ (x & 1);
            YuvPixel(luma, chroma[r].first, chroma[r].second, expected);
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(dst.At(x, int32_t(r), c), expected[c]) << "Y " << luma << " U " << chroma[r].first
                                                                 << " V " << chroma[r].second << " channel " << c
                                                                 << " features " << features;
        }
    }
}

// Every chroma pair with lumas at the clamping edges and in between, and
// every luma with the pairs whose sums double precision may round: those
// where 1.14 V or 0.395 U + 0.581 V is a whole number. The vector kernel
// computes exact floors and corrects exactly these.
TEST(SensorDecodeYuv, EveryChromaPairMatchesTheFormula)
{
    std::vector<std::pair<int32_t, int32_t>> all, whole;
    for (int32_t u = -128; u < 128; ++u) {
        for (int32_t v = -128; v < 128; ++v) {
            all.push_back({u, v});
            if ((395 * u + 581 * v) % 1000 == 0 || (114 * v) % 100 == 0)
                whole.push_back({u, v});
        }
    }
    std::vector<int32_t> edges{0, 6, 14, 60, 128, 200, 250, 254};
    std::vector<int32_t> everyLuma;
    for (int32_t y = 0; y < 256; y += 2)
        everyLuma.push_back(y);  // with y ^ 1 on the odd pixel: all 256
    for (int32_t features : YuvLevels()) {
        CheckChroma(features, all, edges);
        CheckChroma(features, whole, everyLuma);
    }
}

TEST(SensorDecodeYuv, RegionsFlipOddWidthAndWideRows)
{
    std::mt19937 rng(3);
    for (int32_t features : YuvLevels()) {
        // Rows wider than 2000 pixels, an odd ROI width (the last column has
        // no V: 0), ROIs of different sizes, and the flip.
        CRawImage src(2600, 6, 16), dst(2600, 7, 24);
        src.Randomize(rng);
        dst.Randomize(rng);
        CRawImage before = dst;
        const IMGRECT srcRoi{3, 1, 2580, 6}, dstRoi{10, 2, 2599, 7};
        for (int32_t flip : {0, 1}) {
            ASSERT_EQ(Yuv(features, dst, dstRoi, src, srcRoi, 8, flip), IMG_OK);
            const int32_t cols = 2577;  // the smaller ROI width, odd
            for (int32_t i = 0; i < 5; ++i) {
                const int32_t sy = flip ? srcRoi.bottom - 1 - i : srcRoi.top + i;
                for (int32_t j = 0; j < cols; ++j) {
                    const uint16_t* row = &src.At<uint16_t>(srcRoi.left, sy);
                    const int32_t even = j & ~1;
                    const int32_t u = (row[even] >> 8) - 128;
                    const int32_t v = even + 1 < cols ? (row[even + 1] >> 8) - 128 : 0;
                    uint8_t expected[3];
                    YuvPixel(row[j] & 0xFF, u, v, expected);
                    for (int c = 0; c < 3; ++c)
                        ASSERT_EQ(dst.At(dstRoi.left + j, dstRoi.top + i, c), expected[c]) << j << "," << i;
                }
                EXPECT_EQ(dst.At(dstRoi.left + cols, dstRoi.top + i, 0), before.At(dstRoi.left + cols, dstRoi.top + i, 0));
            }
            for (int32_t x = 0; x < dst.width; ++x)  // rows outside the ROI stay
                ASSERT_EQ(dst.At(x, 0, 1), before.At(x, 0, 1));
        }
    }
}

}  // namespace

// ImgReduceTo8 and ImgMirror: the reduction values, pairings and regions,
// the mirrors of every layout, and the vector kernels against the plain ones.
#include "imaging/ReduceTo8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"

namespace {

// Passing false leaves out the 128-bit word: the list holds the plain kernel and, where the
// processor has AVX2, the 256-bit one. It is never empty, so loops over it run at least once.
std::vector<int32_t> Levels()
{
    return KernelFeatureWords(false);
}

// One block type serves both operations. The mirror tests set only the flags and leave the sample
// layout at its defaults, while the reduction tests also choose data bits and alignment.
IMGFLIPPARAM Flip(int32_t vertical, int32_t horizontal = 0, int32_t dataBits = 10, int32_t rightAligned = 1)
{
    IMGFLIPPARAM b;
    b.flipVertical = vertical;
    b.flipHorizontal = horizontal;
    b.dataBits = dataBits;
    b.rightAligned = rightAligned;
    return b;
}

// ---- reduction -------------------------------------------------------------------

TEST(ReduceTo8, Values)
{
    // A right-aligned sample is shifted right by dataBits - 8, a left-aligned or 16-bit one by 8,
    // and the low byte is kept without clamping. So with 10 data bits 1500 >> 2 = 375 becomes 375
    // - 256 = 119, and 1024 >> 2 = 256 becomes 0.
    struct Case {
        int32_t dataBits, rightAligned;
        uint16_t sample;
        uint8_t expected;
    } cases[] = {
        {12, 1, 4095, 255},   {12, 1, 16, 1},      {12, 0, 0x1234, 0x12}, {16, 1, 0x1234, 0x12},
        {10, 1, 1024, 0},     {10, 1, 1500, 119},  {10, 1, 1023, 255},    {13, 1, 8191, 255},
        {14, 1, 16383, 255},  {10, 0, 0xABCD, 0xAB}, {14, 0, 0x00FF, 0x00},
    };
    for (int32_t features : Levels()) {
        for (const Case& c : cases) {
            // With 24 bits the one grey value must appear in all three channels.
            for (int32_t dstBits : {8, 24}) {
                // 40 pixels, so that the vector kernel sees the value too.
                CRawImage src(40, 2, 16), dst(40, 2, dstBits);
                src.FillSamples<uint16_t>(c.sample);
                IMGDESC d = dst.Describe(), s = src.Describe();
                IMGFLIPPARAM b = Flip(0, 0, c.dataBits, c.rightAligned);
                ASSERT_EQ(ImgReduceTo8For(features, &d, &s, AsParam(b)), IMG_OK);
                for (int32_t x = 0; x < 40; ++x)
                    for (int32_t ch = 0; ch < dstBits / 8; ++ch)
                        ASSERT_EQ(dst.At(x, 1, ch), c.expected)
                            << c.dataBits << " bits, sample " << c.sample << ", x " << x << ", " << dstBits;
            }
        }
    }
}

// Refused calls must return the right code and also leave the destination as it was.
TEST(ReduceTo8, ChecksAndPairings)
{
    struct Case {
        const char* what;
        int32_t dstBits, srcBits, dataBits;
        IMGRESULT expected;
    } cases[] = {
        {"grey", 8, 16, 10, IMG_OK},           {"three channels", 24, 16, 16, IMG_OK},
        {"32-bit destination", 32, 16, 10, IMG_ERR_FORMAT}, {"8-bit source", 8, 8, 10, IMG_ERR_FORMAT},
        {"24-bit source", 24, 24, 10, IMG_ERR_FORMAT},      {"48-bit source", 24, 48, 10, IMG_ERR_FORMAT},
        {"11 data bits", 8, 16, 11, IMG_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        CRawImage dst(8, 4, c.dstBits), src(8, 4, c.srcBits);
        // A known fill makes a stray write by a refused call visible.
        dst.FillSamples<uint8_t>(0x5A);
        const std::vector<uint8_t> before = dst.bytes;
        IMGDESC d = dst.Describe(), s = src.Describe();
        IMGFLIPPARAM b = Flip(0, 0, c.dataBits);
        EXPECT_EQ(ImgReduceTo8(&d, &s, AsParam(b), nullptr, 0), c.expected) << c.what;
        // Accepted pairings overwrite the fill, so only the refused ones are compared.
        if (c.expected != IMG_OK) {
            EXPECT_EQ(dst.bytes, before) << c.what;
        }
    }
    CRawImage dst(8, 4, 8), src(8, 4, 16);
    IMGDESC d = dst.Describe(), s = src.Describe();
    IMGFLIPPARAM small;
    small.size = 23;
    // The stats block is refused for its type, whereas the block above is refused for its size
    // field alone.
    IMGPARAM defaults = DefaultParam(), stats{320, IMGPARAM_STATS};
    EXPECT_EQ(ImgReduceTo8(&d, &s, AsParam(small), nullptr, 0), IMG_ERR_SIZE);
    EXPECT_EQ(ImgReduceTo8(&d, &s, &stats, nullptr, 0), IMG_ERR_PARAMTYPE);
    EXPECT_EQ(ImgReduceTo8(&d, nullptr, &defaults, nullptr, 0), IMG_ERR_NULL);
    EXPECT_EQ(ImgReduceTo8(&d, &s, &defaults, nullptr, 0), IMG_OK);
}

// Regions of different sizes: the common top-left part by each ROI's own
// corner; flipped, the source rows come from its ROI bottom upwards. Random
// frames of many widths, both outputs, every data-bit count and both
// kernels against the rule.
TEST(ReduceTo8, RegionsFlipAndKernels)
{
    // A fixed seed repeats the same frames and regions in each run, so a failure can be reproduced
    // from its width.
    std::mt19937 rng(21);
    const int32_t dataBits[] = {10, 12, 13, 14, 16};
    // Widths from 1 to 100 cover rows shorter than a vector, whole vectors and leftovers of many
    // lengths.
    for (int32_t w = 1; w <= 100; ++w) {
        for (int32_t dstBits : {8, 24}) {
            CRawImage src(w + 3, 7, 16), start(w + 5, 8, dstBits);
            src.Randomize(rng);
            // The destination starts random, not zero, so that a write outside the common region
            // shows up in the comparison.
            start.Randomize(rng);
            const int32_t left = int32_t(rng() % 3);
            const IMGRECT srcRoi{left, 1, left + w, 7};
            // The source ROI is w columns by 6 rows. The destination ROI has w + 1 to w + 5
            // columns and 6 to 8 rows, so the common part is the full source ROI and any surplus
            // on the right and below must stay untouched.
            const IMGRECT dstRoi{int32_t(rng() % 5), int32_t(rng() % 3), w + 5, 8};
            IMGFLIPPARAM b = Flip(int32_t(rng() % 2), 0, dataBits[rng() % 5], int32_t(rng() % 2));
            // Ten right-aligned bits give a shift of 2 and fourteen give 6; left-aligned or 16-bit
            // samples give 8.
            const int32_t shift = b.dataBits == 16 || !b.rightAligned ? 8 : b.dataBits - 8;
            const int32_t rows = std::min(srcRoi.bottom - srcRoi.top, dstRoi.bottom - dstRoi.top);
            const int32_t cols = std::min(srcRoi.right - srcRoi.left, dstRoi.right - dstRoi.left);
            // Beginning from the same random frame makes the expected picture cover the pixels
            // that must not change.
            CRawImage expected = start;
            for (int32_t i = 0; i < rows; ++i) {
                // Flipped, i = 0 reads source row 7 - 1 - 0 = 6 and i = 5 reads row 1. The count
                // starts at the bottom of the source ROI, not of the frame.
                const int32_t sy = b.flipVertical ? srcRoi.bottom - 1 - i : srcRoi.top + i;
                for (int32_t j = 0; j < cols; ++j)
                    for (int32_t ch = 0; ch < dstBits / 8; ++ch)
                        expected.At(dstRoi.left + j, dstRoi.top + i, ch) =
                            uint8_t(src.At<uint16_t>(srcRoi.left + j, sy) >> shift);
            }
            for (int32_t features : Levels()) {
                CRawImage dst = start;
                IMGDESC d = dst.Describe(dstRoi), s = src.Describe(srcRoi);
                ASSERT_EQ(ImgReduceTo8For(features, &d, &s, AsParam(b)), IMG_OK);
                // The comparison runs over the whole buffer, so row padding and pixels outside the
                // ROI count as well.
                ASSERT_EQ(FirstDifference(dst, expected), "") << "width " << w << " features " << features;
            }
        }
    }
}

// ---- mirror ------------------------------------------------------------------------

// The mirror by its definition: every ROI pixel moves to its mirrored place.
CRawImage Mirrored(CRawImage f, IMGRECT roi, bool vertical, bool horizontal)
{
    // Reading from an untouched copy keeps the loop from picking up pixels it has already
    // replaced. The frame itself came by value, so the caller's is unchanged.
    const CRawImage original = f;
    const int32_t bytes = f.bitCount / 8;
    for (int32_t y = roi.top; y < roi.bottom; ++y) {
        for (int32_t x = roi.left; x < roi.right; ++x) {
            // For a ROI with rows 2 to 4 (bottom = 5), row 2 reads row 4, row 4 reads row 2 and
            // row 3 reads itself.
            const int32_t sy = vertical ? roi.bottom - 1 - (y - roi.top) : y;
            const int32_t sx = horizontal ? roi.right - 1 - (x - roi.left) : x;
            // Whole pixels are copied, so the order of the bytes within a pixel is kept.
            std::memcpy(f.Row(y) + x * bytes, original.bytes.data() + size_t(sy) * f.stride + sx * bytes,
                        size_t(bytes));
        }
    }
    return f;
}

// The mirror has a destination only: f is changed in place.
IMGRESULT Mirror(int32_t features, CRawImage& f, IMGRECT roi, IMGFLIPPARAM b)
{
    IMGDESC d = f.Describe(roi);
    return ImgMirrorFor(features, &d, AsParam(b));
}

TEST(Mirror, EveryLayoutFlagsAndRegionAgainstTheDefinition)
{
    std::mt19937 rng(22);
    for (int32_t bitCount : {8, 16, 24, 32, 40, 48, 64}) {
        // The widths lie on and around multiples of 16 and 32, and odd ones leave a middle column
        // that must stay in place when mirrored left to right.
        for (int32_t w : {1, 2, 3, 5, 16, 17, 31, 32, 33, 47, 64, 65, 97, 130}) {
            for (auto [v, h] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                CRawImage f(w + 4, 9, bitCount);
                f.Randomize(rng);
                const int32_t left = int32_t(rng() % 3), top = int32_t(rng() % 3);
                // The bottom lies between top + 1 and 8, so the ROI has at least one row and the
                // last row of the frame stays outside it. At least two columns on the right stay
                // outside too.
                const IMGRECT roi{left, top, left + w, top + 1 + int32_t(rng() % (8 - top))};
                const CRawImage expected = Mirrored(f, roi, v, h);
                for (int32_t features : Levels()) {
                    CRawImage g = f;
                    ASSERT_EQ(Mirror(features, g, roi, Flip(v, h)), IMG_OK);
                    ASSERT_EQ(FirstDifference(g, expected), "")
                        << bitCount << " bits, width " << w << ", flags " << v << h << ", features " << features;
                    // A mirror is its own inverse, so a second call must bring back the original
                    // frame byte for byte.
                    ASSERT_EQ(Mirror(features, g, roi, Flip(v, h)), IMG_OK);
                    ASSERT_EQ(FirstDifference(g, f), "") << "twice restores";
                }
            }
        }
    }
}

TEST(Mirror, WorkedCases)
{
    // Both ways on 3 x 3: turned by 180 degrees, the centre stays.
    CRawImage f(3, 3, 8);
    // The values 1 to 9 run in reading order. Turning by 180 degrees reverses that order, so place
    // i ends up with 9 - i, and the centre (i = 4) keeps 5.
    for (int32_t i = 0; i < 9; ++i)
        f.At(i % 3, i / 3) = uint8_t(i + 1);
    ASSERT_EQ(Mirror(NativeCpuFeatures(), f, {0, 0, 3, 3}, Flip(1, 1)), IMG_OK);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(f.At(i % 3, i / 3), 9 - i);

    // One row upside down, one column left-right: unchanged.
    CRawImage g(4, 4, 24);
    std::mt19937 rng(23);
    g.Randomize(rng);
    const std::vector<uint8_t> before = g.bytes;
    // Each ROI is one pixel thick in the direction of its flip, so every pixel is its own mirror
    // image.
    EXPECT_EQ(Mirror(NativeCpuFeatures(), g, {0, 2, 4, 3}, Flip(1, 0)), IMG_OK);
    EXPECT_EQ(Mirror(NativeCpuFeatures(), g, {1, 0, 2, 4}, Flip(0, 1)), IMG_OK);
    EXPECT_EQ(g.bytes, before);

    // Neither flag, the defaults, or less than a byte per pixel.
    IMGDESC d = g.Describe();
    // The default block asks for no flip, so it is refused like a block with both flags clear.
    IMGPARAM defaults = DefaultParam();
    IMGFLIPPARAM none = Flip(0, 0);
    EXPECT_EQ(ImgMirror(&d, nullptr, &defaults, nullptr, 0), IMG_ERR_MODE);
    EXPECT_EQ(ImgMirror(&d, nullptr, AsParam(none), nullptr, 0), IMG_ERR_MODE);
    // Only the bit count differs from the valid descriptor, so the format alone can cause the
    // refusal.
    IMGDESC d4 = d;
    d4.bitCount = 4;
    IMGFLIPPARAM both = Flip(1, 1);
    EXPECT_EQ(ImgMirror(&d4, nullptr, AsParam(both), nullptr, 0), IMG_ERR_FORMAT);
    // None of the refused calls above may have touched the pixels.
    EXPECT_EQ(g.bytes, before);
    EXPECT_EQ(ImgMirror(nullptr, nullptr, AsParam(both), nullptr, 0), IMG_ERR_NULL);
    IMGFLIPPARAM small = both;
    small.size = 23;
    EXPECT_EQ(ImgMirror(&d, nullptr, AsParam(small), nullptr, 0), IMG_ERR_SIZE);
}

}  // namespace

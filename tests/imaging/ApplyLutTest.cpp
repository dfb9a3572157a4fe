// ImgApplyLut: checks and kernel choice, and the point-wise modes (gamma,
// tables, contrast, brightness).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>
#include <random>
#include <thread>

#include "imaging/ApplyLut.h"
#include "imaging/DibImage.h"
#include "imaging/ToneTables.h"
#include "imaging/kernels/LutKernels.h"
#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"

namespace {

// Starts from the library's default block and changes only the mode, so a test sets just the
// fields it is about and leaves the rest at their defaults.
IMGLUTPARAM LutBlock(int32_t mode)
{
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = mode;
    return p;
}

// The block is taken by value: the operation wants a non-const pointer, and whatever it may write
// there stays in this copy, so a caller can go on using its own block. The target comes first, as
// in ImgApplyLut itself.
IMGRESULT Apply(CRawImage& dst, CRawImage& src, IMGLUTPARAM p)
{
    return ImgApplyLut(dst.Desc(), src.Desc(), reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
}

IMGRESULT ApplyInPlace(CRawImage& img, const IMGLUTPARAM& p) { return Apply(img, img, p); }

// The gamma curve exactly as the search defines it: entry j - 1 for the first
// j from 3 with log10(j - 2) <= t <= log10(j).
std::vector<uint16_t> GammaBySearch(int32_t g, int32_t T)
{
    // Up to 100 the setting is a percentage, so 50 gives the exponent 0.5. Above 100 each unit
    // adds 0.1, so 200 gives 1 + 100 / 10 = 11, not 2. Both branches meet at 1 for 100.
    double e = g <= 100 ? g / 100.0 : 1 + (g - 100) / 10.0;
    if (e <= 0.001)
        e = 0.001;
    // The upper limit takes hold from 1090 on, where 1 + 990 / 10 = 100 would exceed it; 1000
    // still gives 91.
    if (e > 99.999)
        e = 99.999;
    const double L = std::log10(double(T));
    // One slot more than T, so that lg[j] is the logarithm of j itself. Slot 0 stays unused, as
    // the search starts at j = 3 and so reads no lower than lg[1].
    std::vector<double> lg(size_t(T) + 1);
    for (int32_t j = 1; j <= T; ++j)
        lg[j] = std::log10(double(j));
    // Entry 0 keeps this zero, since the loop starts at 1 and so does not take the logarithm of 0.
    std::vector<uint16_t> table(size_t(T) + 1, 0);
    for (int32_t i = 1; i <= T; ++i) {
        // The power law in logarithms: 10^t is T * (i / T)^e. At i = T the bracket is exactly 0,
        // so t is L whatever the exponent.
        const double t = (std::log10(double(i)) - L) * e + L;
        // A negative t means a curve value below 1, which lies under the lowest window of the
        // search, so it is set to 1 rather than 0.
        if (t < 0) {
            table[i] = 1;
            continue;
        }
        table[i] = uint16_t(T);
        // Neighbouring windows overlap, so the smallest j has to win and the loop must stop at the
        // first match. With T = 255, e = 0.5 and i = 1 the curve gives about 15.97; j = 16 is the
        // first with 14 <= 15.97 <= 16, and the entry is 15.
        for (int32_t j = 3; j <= T; ++j)
            if (lg[j - 2] <= t && lg[j] >= t) {
                table[i] = uint16_t(j - 1);
                break;
            }
    }
    return table;
}

}  // namespace

TEST(ApplyLut, DefaultBlockAsksForAMode)
{
    // A header of type IMGPARAM_DEFAULT stands in for a full block here. The answer is the mode
    // error and not a size or type error, so such a header passes those checks and the default
    // mode is one that each depth refuses.
    IMGPARAM header{0, IMGPARAM_DEFAULT};
    for (int32_t bits : {8, 16, 24, 32, 48, 64}) {
        CRawImage img(4, 4, bits);
        EXPECT_EQ(ImgApplyLut(img.Desc(), img.Desc(), &header, nullptr, 0), IMG_ERR_MODE) << bits;
    }
}

// After the all-null call, each call carries one fault, so the code returned can be tied to that
// check.
TEST(ApplyLut, CheckOrder)
{
    CRawImage img(4, 4, 8);
    IMGLUTPARAM p = LutBlock(LUT_GAMMA);
    auto* block = reinterpret_cast<IMGPARAM*>(&p);
    EXPECT_EQ(ImgApplyLut(nullptr, nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
    EXPECT_EQ(ImgApplyLut(img.Desc(), nullptr, block, nullptr, 0), IMG_ERR_NULL);
    CRawImage small(4, 4, 8);
    small.Desc()->size = 47;
    EXPECT_EQ(ImgApplyLut(img.Desc(), small.Desc(), block, nullptr, 0), IMG_ERR_SIZE);
    // 95 is refused for its size, while 96 gets as far as the type check in the next step, which
    // puts the limit between the two.
    p.size = 95;
    EXPECT_EQ(ApplyInPlace(img, p), IMG_ERR_SIZE);
    p.size = 96;
    p.type = IMGPARAM_CONVERT;
    EXPECT_EQ(ApplyInPlace(img, p), IMG_ERR_PARAMTYPE);
    p.type = IMGPARAM_LUT;
    CRawImage bad(4, 4, 8);
    // The right edge 5 lies one column outside the 4-pixel width. The same image is then tried as
    // source and as target, because both areas are checked.
    bad.SetRoi(0, 0, 5, 4);
    EXPECT_EQ(Apply(img, bad, p), IMG_ERR_ROI);
    EXPECT_EQ(Apply(bad, img, p), IMG_ERR_ROI);
}

// Each row sets the two depths, the alignment, the data bits and the mode against the result. A
// row that expects IMG_OK shows which fields are ignored for that depth as much as which are
// accepted.
TEST(ApplyLut, KernelChoice)
{
    struct Case {
        int32_t dstBits, srcBits, rightAligned, dataBits, mode;
        IMGRESULT expected;
    };
    // Data bits do not matter at 8 and 24 bits (11 and 99 pass), and at 16 bits only when
    // right-aligned: 11 is a format error with alignment 1 and accepted with 0. At 48 bits 11 is
    // refused even with alignment 0. 13 bits pass at depth 16 but not at 48. Hue and saturation on
    // a grey image give a mode error, and unequal depths give a format error.
    const Case cases[] = {
        {8, 8, 1, 10, LUT_HSL, IMG_ERR_MODE},        {8, 8, 1, 11, LUT_GAMMA, IMG_OK},
        {8, 8, 1, 10, 7, IMG_ERR_MODE},              {16, 8, 1, 10, LUT_GAMMA, IMG_ERR_FORMAT},
        {16, 16, 1, 11, LUT_GAMMA, IMG_ERR_FORMAT},  {16, 16, 0, 11, LUT_GAMMA, IMG_OK},
        {16, 16, 1, 13, LUT_CONTRAST, IMG_OK},       {16, 16, 1, 14, LUT_CONTRAST, IMG_OK},
        {16, 16, 1, 14, LUT_HSL, IMG_ERR_MODE},      {16, 16, 1, 16, LUT_BRIGHTNESS, IMG_OK},
        {24, 24, 1, 99, LUT_HSL, IMG_OK},            {32, 32, 1, 10, 0, IMG_ERR_MODE},
        {48, 48, 1, 13, LUT_GAMMA, IMG_ERR_FORMAT},  {48, 48, 1, 12, LUT_HSL, IMG_OK},
        {64, 64, 1, 16, LUT_GAMMA, IMG_OK},          {64, 64, 1, 10, 0, IMG_ERR_MODE},
        {48, 48, 0, 11, LUT_GAMMA, IMG_ERR_FORMAT},  {24, 32, 1, 10, LUT_GAMMA, IMG_ERR_FORMAT},
        {12, 12, 1, 10, LUT_GAMMA, IMG_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        CRawImage dst(8, 8, c.dstBits), src(8, 8, c.srcBits);
        IMGLUTPARAM p = LutBlock(c.mode);
        p.rightAligned = c.rightAligned;
        p.dataBits = c.dataBits;
        EXPECT_EQ(Apply(dst, src, p), c.expected)
            << c.dstBits << "/" << c.srcBits << " aligned " << c.rightAligned << " bits " << c.dataBits << " mode "
            << c.mode;
    }
}

TEST(ApplyLut, GammaWorkedExamples)
{
    // The last entry is 254 for each setting: t equals log10(255) there, and the first window that
    // reaches it is j = 255, which yields j - 1. Even gamma 100 is therefore not an identity
    // table.
    for (int32_t g : {-10, 0, 1, 50, 100, 150, 200, 1000, 100000}) {
        const ToneTable t = BuildGammaTable(g, 256);
        EXPECT_EQ(t[0], 0) << g;
        EXPECT_EQ(t[255], 254) << g;
    }
    // Gamma 200 is the exponent 11. Entry 154 comes to about 0.99, below 1, and is set to 1; entry
    // 155 comes to about 1.07 and falls in the window of j = 3, which gives 2.
    const ToneTable dark = BuildGammaTable(200, 256);
    for (int i = 1; i <= 154; ++i)
        EXPECT_EQ(dark[i], 1) << i;
    EXPECT_GT(dark[155], 1);
    // Exponent 0.5 makes entry i the root of 255 * i: about 15.97 for 1 and 31.94 for 4. The
    // search yields the whole number below each, 15 and 31.
    const ToneTable bright = BuildGammaTable(50, 256);
    EXPECT_EQ(bright[1], 15);
    EXPECT_EQ(bright[4], 31);
    // Gamma 0 and below use the exponent 0.001.
    EXPECT_EQ(BuildGammaTable(0, 1024), BuildGammaTable(-50, 1024));
}

TEST(ApplyLut, GammaTableEqualsTheSearch)
{
    // T is the largest sample value, while BuildGammaTable takes the number of entries, hence the
    // + 1 below.
    for (int32_t T : {255, 1023, 4095, 8191}) {
        for (int32_t g : {-10, 0, 50, 100, 101, 200, 1000}) {
            const std::vector<uint16_t> expected = GammaBySearch(g, T);
            const ToneTable fast = BuildGammaTable(g, uint32_t(T) + 1);
            // Must hold before the loop, which indexes both tables up to T.
            ASSERT_EQ(fast.size(), expected.size());
            for (int32_t i = 0; i <= T; ++i)
                ASSERT_EQ(fast[i], expected[i]) << "T " << T << " gamma " << g << " entry " << i;
        }
    }
}

TEST(ApplyLut, GammaTableIsCachedByItsInputs)
{
    const auto a = CachedGammaTable(180, 1024);
    const auto b = CachedGammaTable(180, 1024);
    // Compares addresses, not contents: a second request with the same gamma and size has to
    // return the table already built.
    EXPECT_EQ(a.get(), b.get());
    // The number of entries is part of the key, so the same gamma for another bit depth gets a
    // table of its own.
    EXPECT_NE(CachedGammaTable(180, 4096).get(), a.get());
    EXPECT_EQ(*CachedGammaTable(181, 1024), BuildGammaTable(181, 1024));
}

TEST(ApplyLut, GammaOnFullRangeSamples)
{
    // With 0x10000 entries the curve follows another rule than the search above: here 200 acts as
    // the exponent 100 / 200 = 0.5. 65535 * sqrt(16384 / 65535) is about 32767.75, cut to 32767.
    const ToneTable root = BuildGammaTable(200, 0x10000);
    EXPECT_EQ(root[16384], 32767);
    // Gamma 0 behaves as an endless exponent: fractions below 1 fall to 0, and only the full-scale
    // sample, whose fraction is exactly 1, survives.
    const ToneTable zero = BuildGammaTable(0, 0x10000);
    EXPECT_EQ(zero[0xFFFE], 0);
    EXPECT_EQ(zero[0xFFFF], 0xFFFF);
    // A negative gamma turns the curve over: sample 1 would go far above the range and is held at
    // 0xFFFF, while entry 0 is still 0.
    const ToneTable negative = BuildGammaTable(-100, 0x10000);
    EXPECT_EQ(negative[0], 0);
    EXPECT_EQ(negative[1], 0xFFFF);

    // Through the operation: 16-bit, not right-aligned.
    CRawImage img(2, 1, 16);
    img.SetWord(0, 0, 0, 16384);
    img.SetWord(1, 0, 0, 0xFFFF);
    IMGLUTPARAM p = LutBlock(LUT_GAMMA);
    // Alignment 0 selects the table for the full 16 bits. With alignment 1 the 11 data bits set
    // next would be refused as a format error.
    p.rightAligned = 0;
    p.dataBits = 11;  // not looked at
    p.gamma = 200;
    ASSERT_EQ(ApplyInPlace(img, p), IMG_OK);
    EXPECT_EQ(img.Word(0, 0), 32767);
    EXPECT_EQ(img.Word(1, 0), 0xFFFF);
}

TEST(ApplyLut, ContrastWorkedExamples)
{
    // The numbers fit (i - d) * M / (M - 2d) with d = 64 and M = 255: entry 128 is 64 * 255 / 127,
    // about 128.5, cut to 128. Values below 64 go negative and are held at 0, and 192 would be 257
    // and is held at 255.
    const ToneTable c64 = BuildContrastTable(64, 256);
    for (int i = 0; i <= 63; ++i)
        EXPECT_EQ(c64[i], 0);
    for (int i = 192; i <= 255; ++i)
        EXPECT_EQ(c64[i], 255);
    EXPECT_EQ(c64[128], 128);
    // Once 2d exceeds M no range is left to stretch, and the table is all zeros: 2 * 128 = 256 is
    // more than 255. The longer tables below reach that point at 128 for 1024 entries and at 256
    // for 8192.
    EXPECT_EQ(BuildContrastTable(128, 256), ToneTable(256, 0));
    EXPECT_NE(BuildContrastTable(127, 1024), ToneTable(1024, 0));
    EXPECT_EQ(BuildContrastTable(128, 1024), ToneTable(1024, 0));
    EXPECT_NE(BuildContrastTable(255, 8192), ToneTable(8192, 0));
    EXPECT_EQ(BuildContrastTable(256, 8192), ToneTable(8192, 0));
    // A negative step compresses: entry i = M / (M + 2|d|) * (i + |d|).
    const ToneTable soft = BuildContrastTable(-64, 256);
    // With M = 255 and |d| = 64 the factor is 255 / 383: entry 0 is 0.666 * 64, about 42.6, and
    // entry 255 is 0.666 * 319, about 212.4; both are cut.
    EXPECT_EQ(soft[0], 42);
    EXPECT_EQ(soft[255], 212);
    // Extreme steps do not overflow.
    EXPECT_EQ(BuildContrastTable(INT32_MAX, 0x10000), ToneTable(0x10000, 0));
    // The magnitude of INT32_MIN does not fit in an int32_t, nor does twice it. For so large a
    // step the last entry tends to half of 65535, here 0x8000.
    EXPECT_EQ(BuildContrastTable(INT32_MIN, 0x10000).back(), 0x8000);
}

TEST(ApplyLut, BrightnessWorkedExamples)
{
    CRawImage img(256, 1, 8), orig(256, 1, 8);
    // One pixel for each byte value, so the image shows the whole table after the call.
    for (int i = 0; i < 256; ++i)
        img.Byte(i, 0) = orig.Byte(i, 0) = uint8_t(i);
    // The default brightness is neutral and has to leave the image byte for byte as it was.
    IMGLUTPARAM p = LutBlock(LUT_BRIGHTNESS);
    ASSERT_EQ(ApplyInPlace(img, p), IMG_OK);
    EXPECT_EQ(img.Bytes(), orig.Bytes());
    p.brightness = -255;
    ASSERT_EQ(ApplyInPlace(img, p), IMG_OK);
    EXPECT_EQ(img.Bytes(), std::vector<uint8_t>(img.Bytes().size(), 0));

    CRawImage ten(1024, 1, 16);
    for (int i = 0; i < 1024; ++i)
        ten.SetWord(i, 0, 0, uint16_t(i));
    p.brightness = 255;
    ASSERT_EQ(ApplyInPlace(ten, p), IMG_OK);
    // Both limits fit a factor of 11: 92 * 11 = 1012 is still in range, 93 * 11 = 1023 reaches the
    // top exactly, and larger samples are held at 1023.
    EXPECT_EQ(ten.Word(92, 0), 1012);
    for (int i = 93; i < 1024; ++i)
        ASSERT_EQ(ten.Word(i, 0), 1023) << i;
    EXPECT_EQ(BuildBrightnessTable(INT32_MIN, 256), ToneTable(256, 0));
    EXPECT_EQ(BuildBrightnessTable(INT32_MAX, 256).back(), 255);
}

TEST(ApplyLut, TablesByChannel)
{
    std::vector<uint8_t> blue(256), green(256), red(256);
    // Each table flips a different bit, so a result shows which table its channel went through.
    // The bit 1 << c matches the order blue, green, red of the bytes in a pixel.
    for (int i = 0; i < 256; ++i) {
        blue[i] = uint8_t(i ^ 0x01);
        green[i] = uint8_t(i ^ 0x02);
        red[i] = uint8_t(i ^ 0x04);
    }
    IMGLUTPARAM p = LutBlock(LUT_TABLE);
    p.lutBlue = blue.data();
    p.lutGreen = green.data();
    p.lutRed = red.data();
    CRawImage rgb(3, 2, 24);
    rgb.Randomize(1);
    // The call works in place, so the input has to be kept for the comparison.
    CRawImage before(rgb);
    ASSERT_EQ(ApplyInPlace(rgb, p), IMG_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(rgb.Byte(x, y, c), before.Byte(x, y, c) ^ (1 << c));
    // A missing table refuses the call and writes nothing.
    p.lutGreen = nullptr;
    CRawImage untouched(rgb);
    EXPECT_EQ(ApplyInPlace(rgb, p), IMG_ERR_NULL);
    EXPECT_EQ(rgb.Bytes(), untouched.Bytes());
    // No table is set in this block; the 8-bit and the 16-bit grey image each need one and refuse
    // the call.
    IMGLUTPARAM grey = LutBlock(LUT_TABLE);
    CRawImage g8(3, 2, 8);
    EXPECT_EQ(ApplyInPlace(g8, grey), IMG_ERR_NULL);
    CRawImage g16(3, 2, 16);
    EXPECT_EQ(ApplyInPlace(g16, grey), IMG_ERR_NULL);
}

TEST(ApplyLut, FourthByteAndSampleAreNeverWritten)
{
    // 255 - i and 1023 - i differ from i for each entry, so in table mode a pixel cannot come out
    // equal to its source by chance.
    std::vector<uint8_t> flip(256);
    for (int i = 0; i < 256; ++i)
        flip[i] = uint8_t(255 - i);
    std::vector<uint16_t> flip16(1024);
    for (int i = 0; i < 1024; ++i)
        flip16[i] = uint16_t(1023 - i);
    // Relies on the mode constants being consecutive from LUT_HSL to LUT_BRIGHTNESS. The settings
    // below are there to give each mode in between something to do.
    for (int32_t mode = LUT_HSL; mode <= LUT_BRIGHTNESS; ++mode) {
        IMGLUTPARAM p = LutBlock(mode);
        p.gamma = 150;
        p.contrast = 20;
        p.brightness = 40;
        p.hue = 30;
        p.sharpStrength = 20;
        p.lutBlue = p.lutGreen = p.lutRed = flip.data();
        p.lut16 = flip16.data();
        for (int32_t bits : {32, 64}) {
            CRawImage src(9, 9, bits), dst(9, 9, bits);
            // Source and target get different seeds, so a fourth channel copied from the source
            // would show up as well as one that was computed. The limit 1023 keeps the words
            // within 10 bits.
            src.Randomize(7, 1023);
            dst.Randomize(8, 1023);
            CRawImage before(dst);
            ASSERT_EQ(Apply(dst, src, p), IMG_OK) << mode;
            // Guards against passing for the wrong reason: a kernel that wrote nothing at all
            // would also leave the fourth channel alone.
            bool changed = false;
            for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 9; ++x) {
                    if (bits == 32) {
                        EXPECT_EQ(dst.Byte(x, y, 3), before.Byte(x, y, 3)) << mode;
                        changed |= dst.Byte(x, y, 0) != before.Byte(x, y, 0);
                    } else {
                        EXPECT_EQ(dst.Word(x, y, 3), before.Word(x, y, 3)) << mode;
                        changed |= dst.Word(x, y, 0) != before.Word(x, y, 0);
                    }
                }
            EXPECT_TRUE(changed) << mode << " " << bits;
        }
    }
}

TEST(ApplyLut, SamplesAboveTheRangeTakeTheLastEntry)
{
    // A 10-bit image holding words far above 1023; the caller's table has
    // exactly 1024 entries, so reading past it would be caught.
    auto table = std::make_unique<uint16_t[]>(1024);
    for (int i = 0; i < 1024; ++i)
        table[i] = uint16_t(i / 2);
    // The third word, 1023, is the last valid index and sets the result expected of the three
    // larger words after it. In table mode that is 1023 / 2 = 511.
    const uint16_t words[] = {0, 1000, 1023, 1024, 5000, 0xFFFF};
    for (int32_t mode : {LUT_GAMMA, LUT_TABLE, LUT_CONTRAST}) {
        CRawImage img(6, 1, 48);
        for (int i = 0; i < 6; ++i)
            for (int c = 0; c < 3; ++c)
                img.SetWord(i, 0, c, words[i]);
        IMGLUTPARAM p = LutBlock(mode);
        p.lut16 = table.get();
        p.gamma = 150;
        p.contrast = 10;
        ASSERT_EQ(ApplyInPlace(img, p), IMG_OK);
        const uint16_t last = img.Word(2, 0);
        for (int i = 3; i < 6; ++i)
            EXPECT_EQ(img.Word(i, 0, 1), last) << mode << " " << words[i];
    }
}

// The calls succeed but change nothing. One image goes through the modes in turn and is compared
// at the end, so a change made by one of them would carry through. The loop starts after LUT_HSL,
// which KernelChoice shows is refused on 16-bit images.
TEST(ApplyLut, FourteenBitImagesAreLeftAsTheyWere)
{
    for (int32_t bits : {16, 48, 64}) {
        CRawImage img(5, 5, bits);
        img.Randomize(3, 0x3FFF);
        CRawImage before(img);
        for (int32_t mode = LUT_GAMMA; mode <= LUT_BRIGHTNESS; ++mode) {
            IMGLUTPARAM p = LutBlock(mode);
            p.dataBits = 14;
            p.gamma = 50;
            p.sharpStrength = 30;
            p.contrast = 5;
            p.brightness = 9;
            EXPECT_EQ(ApplyInPlace(img, p), IMG_OK);
        }
        EXPECT_EQ(img.Bytes(), before.Bytes()) << bits;
    }
}

TEST(ApplyLut, WorksOnTheCommonRegionOfTheRois)
{
    CRawImage src(8, 6, 8), dst(8, 6, 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            src.Byte(x, y) = uint8_t(10 * y + x);
    // The source values run up to 57, so results stay at 58 or below and cannot be mistaken for
    // this filler.
    dst.Fill(0xEE);
    src.SetRoi(1, 2, 8, 6);  // 7 x 4
    dst.SetRoi(3, 1, 8, 6);  // 5 x 5
    std::vector<uint8_t> plusOne(256);
    // Entry i is i + 1; entry 255 wraps to 0, a value the source does not contain.
    std::iota(plusOne.begin(), plusOne.end(), uint8_t(1));
    IMGLUTPARAM p = LutBlock(LUT_TABLE);
    p.lutGrey = plusOne.data();
    ASSERT_EQ(Apply(dst, src, p), IMG_OK);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            // The common region is 5 x 4, laid from the top left of each area, so the target's
            // fifth area row, y = 5, stays untouched.
            const bool inside = x >= 3 && y >= 1 && y < 5;
            // Target (3, 1) takes source (1, 2), hence the shifts -2 and +1. That source pixel is
            // 10 * 2 + 1 = 21 and becomes 22.
            const uint8_t expected = inside ? uint8_t(src.Byte(x - 2, y + 1) + 1) : 0xEE;
            EXPECT_EQ(dst.Byte(x, y), expected) << x << "," << y;
        }
}

TEST(ApplyLut, PairTableLookupEqualsPlain)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> lut(256), src(300), a(300), b(300);
    for (auto& v : lut)
        v = uint8_t(rng());
    for (auto& v : src)
        v = uint8_t(rng());
    // The same table is built for a large and for a small pixel count; the row results have to
    // agree with the plain lookup either way.
    const CByteLut pairs(lut.data(), size_t(1) << 20), single(lut.data(), 300);
    // Steps of 7 from 0 give the empty row and both odd and even lengths. The buffers are compared
    // over their full 300 bytes, so a write past n shows against the filler.
    for (size_t n = 0; n < 300; n += 7) {
        std::fill(a.begin(), a.end(), 0x5A);
        std::fill(b.begin(), b.end(), 0x5A);
        LutRowBytesPlain(src.data(), a.data(), n, lut.data());
        pairs.Row(src.data(), b.data(), n);
        ASSERT_EQ(a, b) << n;
        single.Row(src.data(), b.data(), n);
        ASSERT_EQ(a, b) << n;
    }
}

// The two image windows' workers apply gamma with different settings at the
// same time; the table cache serves both.
TEST(ApplyLutConcurrency, GammaFromTwoWindows)
{
    CRawImage frame(256, 16, 24);
    frame.Randomize(31);
    // 140 is in both sets, so the two threads can ask the cache for the same table at once, while
    // the other settings make them add different ones.
    const int32_t gammas[2][3] = {{60, 140, 220}, {75, 140, 300}};
    // Each thread writes only its own element, and the main thread reads them after the joins, so
    // no lock is needed.
    bool same[2] = {true, true};
    auto window = [&](int w) {
        for (int round = 0; round < 30; ++round) {
            const int32_t g = gammas[w][round % 3];
            CRawImage out(256, 16, 24);
            IMGLUTPARAM p = LutBlock(LUT_GAMMA);
            p.gamma = g;
            Apply(out, frame, p);
            // Built outside the cache, as a reference that the other thread's requests cannot
            // disturb.
            const ToneTable table = BuildGammaTable(g, 256);
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 256 * 3; ++x)
                    same[w] = same[w] && out.Row(y)[x] == table[frame.Row(y)[x]];
        }
    };
    std::thread a(window, 0), b(window, 1);
    a.join();
    b.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

TEST(ApplyLut, FrameAdjustmentsThroughTheImageClass)
{
    // The live view's order on a colour frame: hue and saturation, then gamma,
    // contrast, sharpening from a copy, and brightness, each in place.
    CDibImage frame;
    ASSERT_TRUE(frame.Create(64, 48, 24));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64 * 3; ++x)
            frame.Row(y)[x] = uint8_t(x * 3 + y * 5);
    // Copied before the first operation, so both paths start from the same pixels.
    CDibImage expected(frame);
    IMGLUTPARAM hsl = LutBlock(LUT_HSL);
    hsl.hue = 15;
    hsl.saturation = 30;
    IMGLUTPARAM p = LutBlock(LUT_GAMMA);
    p.gamma = 140;
    p.contrast = 10;
    p.sharpStrength = 15;
    p.brightness = 20;
    auto block = [](IMGLUTPARAM& b) { return reinterpret_cast<IMGPARAM*>(&b); };
    // Sets the mode in the caller's block before the call, which lets p serve four steps with its
    // settings unchanged. Passing the image as its own source makes the step run in place.
    auto run = [&](CDibImage& img, IMGLUTPARAM& b, int32_t mode, const CDibImage* source) {
        b.mode = mode;
        return img.ApplyOperation(ImgApplyLut, source, block(b));
    };
    ASSERT_EQ(run(frame, hsl, LUT_HSL, &frame), IMG_OK);
    ASSERT_EQ(run(frame, p, LUT_GAMMA, &frame), IMG_OK);
    ASSERT_EQ(run(frame, p, LUT_CONTRAST, &frame), IMG_OK);
    // Taken after the contrast step, so sharpening reads that step's result. It needs a separate
    // source because it looks at neighbouring pixels, which would already be changed in place.
    CDibImage copy(frame);
    ASSERT_EQ(run(frame, p, LUT_SHARPEN, &copy), IMG_OK);
    ASSERT_EQ(run(frame, p, LUT_BRIGHTNESS, &frame), IMG_OK);
    // The same steps on raw descriptors.
    IMGDESC d = expected.Describe(nullptr);
    for (int32_t mode : {LUT_HSL, LUT_GAMMA, LUT_CONTRAST}) {
        IMGLUTPARAM& b = mode == LUT_HSL ? hsl : p;
        b.mode = mode;
        ASSERT_EQ(ImgApplyLut(&d, &d, block(b), nullptr, 0), IMG_OK);
    }
    CDibImage copy2(expected);
    IMGDESC c = copy2.Describe(nullptr);
    p.mode = LUT_SHARPEN;
    ASSERT_EQ(ImgApplyLut(&d, &c, block(p), nullptr, 0), IMG_OK);
    p.mode = LUT_BRIGHTNESS;
    ASSERT_EQ(ImgApplyLut(&d, &d, block(p), nullptr, 0), IMG_OK);
    for (int y = 0; y < 48; ++y)
        ASSERT_EQ(std::memcmp(frame.Row(y), expected.Row(y), 64 * 3), 0) << y;
}

// Through the feature word each kernel level of the byte rules (sharpening,
// hue and saturation) gives the plain kernels' bytes.
TEST(ApplyLut, EveryKernelLevelThroughTheFeatureWord)
{
    for (int32_t bits : {8, 24, 32}) {
        CRawImage src(53, 21, bits);
        src.Randomize(uint32_t(bits) + 5);
        for (int32_t mode : {LUT_SHARPEN, LUT_HSL}) {
            // Hue and saturation are refused on 8-bit grey, so there is nothing to compare.
            if (bits == 8 && mode == LUT_HSL)
                continue;
            IMGLUTPARAM p = LutBlock(mode);
            p.sharpRadius = 2;
            p.sharpStrength = 35;
            p.hue = 40;
            p.saturation = 60;
            p.lightness = -20;
            CRawImage plain(53, 21, bits);
            // Feature word 0 is the reference: it picks the plain kernels. The width of 53 is odd,
            // which leaves vector code a rest at the end of each row.
            ASSERT_EQ(ImgApplyLutFor(0, plain.Desc(), src.Desc(), AsParam(p)), IMG_OK);
            for (int32_t features : KernelFeatureWords(true)) {
                CRawImage out(53, 21, bits);
                ASSERT_EQ(ImgApplyLutFor(features, out.Desc(), src.Desc(), AsParam(p)), IMG_OK);
                EXPECT_EQ(out.Bytes(), plain.Bytes()) << bits << " mode " << mode << " features " << features;
            }
        }
    }
}

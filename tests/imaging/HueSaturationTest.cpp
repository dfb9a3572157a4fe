// Mode LUT_HSL of ImgApplyLut: the byte rule and the sample rule.
#include <gtest/gtest.h>

#include <array>
#include <thread>
#include <vector>

#include "imaging/ApplyLut.h"
#include "imaging/HueSaturation.h"
#include "imaging/kernels/HslKernels.h"
#include "imaging/CpuInfo.h"
#include "tests/support/RawImage.h"
#include "tests/support/SkipReason.h"

namespace {

using Bgr = std::array<int, 3>;

IMGRESULT Hsl(CRawImage& dst, CRawImage& src, int32_t hue, int32_t saturation, int32_t lightness,
              int32_t dataBits = 10)
{
    IMGLUTPARAM p;
    // The defaults go in first, because only some fields are set below and a later call would
    // overwrite them.
    InitImgLutParam(&p);
    p.mode = LUT_HSL;
    p.hue = hue;
    p.saturation = saturation;
    p.lightness = lightness;
    p.dataBits = dataBits;
    return ImgApplyLut(dst.Desc(), src.Desc(), reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
}

// Runs one pixel through the byte rule in place, with channels in blue, green, red order. EXPECT
// is used because gtest's ASSERT macros return without a value and so cannot stand in a function
// that returns one.
Bgr BytePixel(Bgr in, int32_t hue, int32_t saturation, int32_t lightness)
{
    CRawImage img(1, 1, 24);
    for (int c = 0; c < 3; ++c)
        img.Byte(0, 0, c) = uint8_t(in[c]);
    EXPECT_EQ(Hsl(img, img, hue, saturation, lightness), IMG_OK);
    return {img.Byte(0, 0, 0), img.Byte(0, 0, 1), img.Byte(0, 0, 2)};
}

// The same for the sample rule: 48 bits per pixel make three 16-bit words.
Bgr SamplePixel(Bgr in, int32_t hue, int32_t saturation, int32_t lightness)
{
    CRawImage img(1, 1, 48);
    for (int c = 0; c < 3; ++c)
        img.SetWord(0, 0, c, uint16_t(in[c]));
    EXPECT_EQ(Hsl(img, img, hue, saturation, lightness), IMG_OK);
    return {img.Word(0, 0, 0), img.Word(0, 0, 1), img.Word(0, 0, 2)};
}

// Both pixels are listed blue first, so {0, 0, 255} is pure red.
struct Example {
    Bgr in;
    int32_t hue, saturation, lightness;
    Bgr out;
};

}  // namespace

TEST(HueSaturation, ByteRuleWorkedExamples)
{
    // The rule works in whole numbers, and its rounding is part of what is fixed here: a full turn
    // of 360 makes {7, 0, 255} of pure red, and neutral settings turn a green of 200 into 199.
    // Lightness moves a level by a share of the room left: 100 + 155 * 100 / 256 gives 160, and
    // 100 - 100 * 100 / 256 gives 61.
    const Example cases[] = {
        {{0, 0, 255}, 60, 0, 0, {0, 255, 255}},     {{0, 0, 255}, 120, 0, 0, {0, 255, 3}},
        {{0, 0, 255}, 240, 0, 0, {255, 5, 0}},      {{0, 0, 255}, -120, 0, 0, {255, 0, 2}},
        {{0, 0, 255}, 360, 0, 0, {7, 0, 255}},      {{10, 200, 250}, 0, 0, 0, {10, 199, 250}},
        {{0, 0, 255}, 0, -256, 0, {127, 127, 127}}, {{100, 100, 100}, 0, 0, 100, {160, 160, 160}},
        {{100, 100, 100}, 0, 0, -100, {61, 61, 61}},
    };
    for (const Example& e : cases)
        EXPECT_EQ(BytePixel(e.in, e.hue, e.saturation, e.lightness), e.out)
            << e.in[0] << "," << e.in[1] << "," << e.in[2] << " hue " << e.hue << " sat " << e.saturation
            << " light " << e.lightness;
    // At either end of the lightness range the hue, the saturation and the pixel itself no longer
    // matter.
    for (Bgr px : {Bgr{0, 0, 0}, Bgr{12, 200, 99}, Bgr{255, 255, 255}}) {
        EXPECT_EQ(BytePixel(px, 77, 30, 256), (Bgr{255, 255, 255}));
        EXPECT_EQ(BytePixel(px, 77, 30, -256), (Bgr{0, 0, 0}));
    }
}

TEST(HueSaturation, SettingsOutsideTheTablesAreClamped)
{
    CRawImage src(64, 4, 32);
    src.Randomize(11);
    struct Pair {
        int32_t saturation, lightness, clampedSaturation, clampedLightness;
    };
    // Lightness is held to -256..256 and saturation to -256..65280. The INT32 extremes would show
    // an overflow in arithmetic done before the clamp, and the last pair shows that clamping one
    // setting leaves the other as given.
    const Pair pairs[] = {
        {0, 1000, 0, 256},  {0, -70000, 0, -256}, {-1000, 0, -256, 0},
        {INT32_MIN, INT32_MAX, -256, 256}, {INT32_MAX, 0, 65280, 0}, {100000, -3, 65280, -3},
    };
    for (const Pair& p : pairs) {
        CRawImage a(64, 4, 32), b(64, 4, 32);
        ASSERT_EQ(Hsl(a, src, 33, p.saturation, p.lightness), IMG_OK);
        ASSERT_EQ(Hsl(b, src, 33, p.clampedSaturation, p.clampedLightness), IMG_OK);
        EXPECT_EQ(a.Bytes(), b.Bytes()) << p.saturation << " " << p.lightness;
    }
    // Saturation beyond 65280 gives every pixel all the chroma there is room for.
    CRawImage a(64, 4, 32), b(64, 4, 32);
    ASSERT_EQ(Hsl(a, src, 0, 65280, 0), IMG_OK);
    ASSERT_EQ(Hsl(b, src, 0, 40000, 0), IMG_OK);
    EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST(HueSaturation, AlternatingSettingsGiveFreshResults)
{
    CRawImage src(40, 10, 24);
    src.Randomize(4);
    CRawImage a1(40, 10, 24), a2(40, 10, 24), b1(40, 10, 24), b2(40, 10, 24);
    // The settings go A, B, A, B, so tables kept from the preceding call and wrongly used again
    // would make a pair differ.
    ASSERT_EQ(Hsl(a1, src, 10, 50, 0), IMG_OK);
    ASSERT_EQ(Hsl(b1, src, -30, -80, 20), IMG_OK);
    ASSERT_EQ(Hsl(a2, src, 10, 50, 0), IMG_OK);
    ASSERT_EQ(Hsl(b2, src, -30, -80, 20), IMG_OK);
    EXPECT_EQ(a1.Bytes(), a2.Bytes());
    EXPECT_EQ(b1.Bytes(), b2.Bytes());
    // Without this, a call that ignored its settings would pass the two comparisons above.
    EXPECT_NE(a1.Bytes(), b1.Bytes());
}

TEST(HueSaturation, SampleRuleWorkedExamples)
{
    // Results are multiples of 4 with 1020 as full scale, so even neutral settings turn {0, 0,
    // 1020} into {4, 4, 1012}. Unlike in the byte rule, lightness adds a fixed 4 per step: 400 +
    // 100 * 4 = 800, while 400 - 200 * 4 stops at 0. Saturation -255 leaves the middle of the
    // extremes, (200 + 800) / 2 = 500.
    const Example cases[] = {
        {{0, 0, 1020}, 0, 0, 0, {4, 4, 1012}},          {{0, 0, 1020}, 120, 0, 0, {4, 1012, 4}},
        {{0, 0, 1020}, 60, 0, 0, {4, 1012, 948}},       {{200, 400, 800}, 0, -255, 0, {500, 500, 500}},
        {{400, 400, 400}, 0, 0, 100, {800, 800, 800}},  {{400, 400, 400}, 0, 0, -200, {0, 0, 0}},
    };
    for (const Example& e : cases)
        EXPECT_EQ(SamplePixel(e.in, e.hue, e.saturation, e.lightness), e.out)
            << e.in[0] << "," << e.in[1] << "," << e.in[2] << " hue " << e.hue;
}

TEST(HueSaturation, SampleRuleWithWideSamplesStaysInRange)
{
    // 12-bit data reaches the 10-bit rule; words beyond 10 bits count as full
    // scale instead of dividing by zero.
    CRawImage img(4, 1, 64);
    const uint16_t words[4][3] = {{4095, 4095, 0}, {2040, 0, 2040}, {0xFFFF, 0xFFFF, 0xFFFF}, {4000, 100, 2000}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            img.SetWord(x, 0, c, words[x][c]);
    ASSERT_EQ(Hsl(img, img, 40, 20, 0, 12), IMG_OK);
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(img.Word(x, 0, c), 1020);
}

// Two image windows adjusting hue and saturation with different settings at
// the same time get what each would get alone.
TEST(HueSaturationConcurrency, TwoWindowsWithDifferentSettings)
{
    CRawImage frame(320, 48, 24);
    frame.Randomize(21);
    const int32_t settings[2][3] = {{45, 60, 0}, {-90, -120, 30}};
    // The expected pictures are made one after the other, before any thread starts, so they cannot
    // be affected by what the threads do to each other.
    CRawImage expected[2] = {CRawImage(320, 48, 24), CRawImage(320, 48, 24)};
    for (int w = 0; w < 2; ++w)
        ASSERT_EQ(Hsl(expected[w], frame, settings[w][0], settings[w][1], settings[w][2]), IMG_OK);
    // Each thread writes only its own element. Elements of a plain bool array are separate memory
    // locations, so this needs no lock; a std::vector<bool> would pack them together.
    bool same[2] = {true, true};
    auto window = [&](int w) {
        // Each thread has its own source and output; the shared frame is only copied from.
        CRawImage src(frame), out(320, 48, 24);
        for (int round = 0; round < 40; ++round) {
            Hsl(out, src, settings[w][0], settings[w][1], settings[w][2]);
            same[w] = same[w] && out.Bytes() == expected[w].Bytes();
        }
    };
    std::thread a(window, 0), b(window, 1);
    // The lambda refers to locals of this test, so both threads must end before those go out of
    // scope and before the flags are read.
    a.join();
    b.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

TEST(HueSaturation, VectorByteRuleEqualsPlain)
{
    // The vector kernel is called directly below, so a machine without AVX2 would stop on an
    // instruction it does not know.
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    struct Setting {
        int32_t hue, saturation, lightness, blueStep;
    };
    // Every green and red pair with every fifth blue level for the live view's
    // usual settings; every 17th blue level for the rest.
    const Setting settings[] = {{20, 40, 0, 5},    {0, 0, 0, 17},       {-120, -256, 0, 17}, {359, 65280, 0, 17},
                                {1000, -30, -256, 17}, {77, 90, 256, 17}, {-45, 10, 120, 17},  {180, -200, -60, 17}};
    for (const Setting& s : settings) {
        HSLBYTETABLES t;
        BuildHslByteTables(s.hue, s.saturation, s.lightness, &t);
        for (int32_t pixelBytes : {3, 4}) {
            // The pixel index holds the other two channels: green is its low byte and red its high
            // byte, so x = 0x1234 gives green 0x34 and red 0x12, and 65536 pixels cover each pair
            // once.
            std::vector<uint8_t> row(65536 * size_t(pixelBytes));
            for (size_t x = 0; x < 65536; ++x) {
                row[x * pixelBytes + 1] = uint8_t(x);
                row[x * pixelBytes + 2] = uint8_t(x >> 8);
                if (pixelBytes == 4)
                    row[x * 4 + 3] = uint8_t(x * 7);
            }
            std::vector<uint8_t> a(row.size()), b(row.size());
            // The finer blue step applies to 3-byte pixels only; 4-byte pixels take every 17th
            // level for all settings.
            const int blueStep = pixelBytes == 3 ? s.blueStep : 17;
            for (int blue = 0; blue < 256; blue += blueStep) {
                for (size_t x = 0; x < 65536; ++x)
                    row[x * pixelBytes] = uint8_t(blue);
                // Both steps share no factor with 11, so blue % 11 takes each value from 0 to 10:
                // blue 17 gives 6 and a row of 65530 pixels. The whole buffers are compared, so a
                // write past n by just one kernel shows up too.
                const size_t n = 65536 - size_t(blue % 11);  // row ends at every phase
                HslByteRowPlain(row.data(), a.data(), n, pixelBytes, t);
                HslByteRowAvx2(row.data(), b.data(), n, pixelBytes, t);
                ASSERT_EQ(a, b) << "hue " << s.hue << " sat " << s.saturation << " light " << s.lightness
                                << " blue " << blue << " bytes " << pixelBytes;
            }
            // In place, as the live view calls it.
            std::vector<uint8_t> inPlace(row);
            // The row still holds blue 255, the last level of either step. Only the three colour
            // bytes are compared here, not the fourth.
            HslByteRowAvx2(inPlace.data(), inPlace.data(), 65536, pixelBytes, t);
            HslByteRowPlain(row.data(), a.data(), 65536, pixelBytes, t);
            for (size_t x = 0; x < 65536; ++x)
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(inPlace[x * pixelBytes + c], a[x * pixelBytes + c]);
        }
    }
}

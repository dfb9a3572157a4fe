// ImgBinarize and ImgConvertFromRgb.
#include <gtest/gtest.h>

#include <random>

#include "imaging/Binarize.h"
#include "imaging/kernels/BinarizeKernels.h"
#include "imaging/CpuInfo.h"
#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"
#include "tests/support/SkipReason.h"

namespace {

// Checks thresholding to black and white and the conversion of colour to grey, both by small
// examples worked by hand and by comparing vector kernels with plain ones. The helpers build a
// parameter block, pass it through the public entry points and hand back the status, so a test
// reads as one call followed by pixel checks. Later tests go below those entry points: they call
// the row kernels directly, then choose kernels through a feature word, with the plain result as
// the reference. Random images use fixed seeds, so a failure repeats.
IMGCONVPARAM ConvBlock(int32_t method, int32_t level = 128, int32_t distance = 2)
{
    IMGCONVPARAM p;
    // The defaults go in first because they also fill fields not assigned here, such as the size;
    // run later, they could overwrite the three values below.
    InitImgConvParam(&p);
    p.method = method;
    p.level = level;
    p.distance = distance;
    return p;
}

IMGRESULT Binarize(CRawImage& dst, CRawImage& src, IMGCONVPARAM p)
{
    // The block arrives by value, so callers can pass a temporary and the cast pointer still
    // refers to a live object for the whole call.
    return ImgBinarize(dst.Desc(), src.Desc(), reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
}

IMGRESULT Grey(CRawImage& dst, CRawImage& src)
{
    IMGCONVPARAM p = ConvBlock(0);
    return ImgConvertFromRgb(dst.Desc(), src.Desc(), reinterpret_cast<IMGPARAM*>(&p), nullptr, 0);
}

// One colour pixel through ImgBinarize into an 8-bit destination.
int BinarizeColour(int b, int g, int r, int32_t method, int32_t level)
{
    CRawImage src(1, 1, 24), dst(1, 1, 8);
    // Pixels are stored blue, green, red, so byte 2 is the one BIN_RED tests.
    src.Byte(0, 0, 0) = uint8_t(b);
    src.Byte(0, 0, 1) = uint8_t(g);
    src.Byte(0, 0, 2) = uint8_t(r);
    EXPECT_EQ(Binarize(dst, src, ConvBlock(method, level)), IMG_OK);
    return dst.Byte(0, 0);
}

}  // namespace

TEST(Binarize, ChecksAndDepths)
{
    struct Case {
        int32_t dstBits, srcBits, method;
        IMGRESULT expected;
    };
    // 16-bit sources accept even methods 9 and -1, so the method is not checked for them. The
    // entry 16, 8, 1 combines a refused destination depth with a method refused for 8-bit sources,
    // and the format error wins.
    const Case cases[] = {
        {8, 8, 3, IMG_OK},     {8, 8, 4, IMG_OK},     {8, 8, 1, IMG_ERR_MODE},  {24, 8, 0, IMG_ERR_MODE},
        {8, 16, 9, IMG_OK},    {32, 16, -1, IMG_OK},  {16, 16, 3, IMG_ERR_FORMAT}, {16, 8, 1, IMG_ERR_FORMAT},
        {8, 24, 0, IMG_OK},    {24, 24, 4, IMG_OK},   {32, 32, 5, IMG_ERR_MODE}, {8, 48, 3, IMG_ERR_FORMAT},
        {48, 24, 3, IMG_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        CRawImage dst(6, 6, c.dstBits), src(6, 6, c.srcBits);
        EXPECT_EQ(Binarize(dst, src, ConvBlock(c.method)), c.expected) << c.dstBits << "/" << c.srcBits << " " << c.method;
    }
    CRawImage img(4, 4, 8);
    IMGCONVPARAM p = ConvBlock(3);
    auto* block = reinterpret_cast<IMGPARAM*>(&p);
    EXPECT_EQ(ImgBinarize(nullptr, nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
    EXPECT_EQ(ImgBinarize(img.Desc(), nullptr, block, nullptr, 0), IMG_ERR_NULL);
    IMGCONVPARAM shortBlock = p;
    shortBlock.size = 23;
    EXPECT_EQ(Binarize(img, img, shortBlock), IMG_ERR_SIZE);
    // A bare header of the default type is accepted with size 0, while a conversion block one byte
    // or more too short is refused.
    IMGPARAM header{0, IMGPARAM_DEFAULT};
    EXPECT_EQ(ImgBinarize(img.Desc(), img.Desc(), &header, nullptr, 0), IMG_OK);
    EXPECT_EQ(ImgConvertFromRgb(img.Desc(), img.Desc(), &header, nullptr, 0), IMG_ERR_FORMAT);
    // The 8-bit source alone would give IMG_ERR_FORMAT, as just above; getting IMG_ERR_PARAMTYPE
    // shows that the block's type is checked before the depths.
    IMGPARAM lut{96, IMGPARAM_LUT};
    EXPECT_EQ(ImgConvertFromRgb(img.Desc(), img.Desc(), &lut, nullptr, 0), IMG_ERR_PARAMTYPE);
    // Both names must lead to the same function, so a change to one is a change to the other.
    EXPECT_EQ(ImgConvertFormat, &ImgBinarize);
}

TEST(Binarize, WorkedExamples)
{
    // The comparison is strict: a value equal to the level turns black, and 129 is the first to
    // turn white at level 128.
    EXPECT_EQ(BinarizeColour(128, 128, 128, BIN_BRIGHTNESS, 128), 0);
    EXPECT_EQ(BinarizeColour(129, 129, 129, BIN_BRIGHTNESS, 128), 255);
    EXPECT_EQ(BinarizeColour(0, 0, 200, BIN_RED, 128), 255);
    EXPECT_EQ(BinarizeColour(255, 255, 100, BIN_RED, 128), 0);
    EXPECT_EQ(BinarizeColour(129, 0, 0, BIN_BLUE, 128), 255);
    EXPECT_EQ(BinarizeColour(0, 128, 0, BIN_GREEN, 128), 0);
    // Levels outside the byte range.
    EXPECT_EQ(BinarizeColour(0, 0, 0, BIN_BRIGHTNESS, -1), 255);
    EXPECT_EQ(BinarizeColour(255, 255, 255, BIN_BRIGHTNESS, 255), 0);
    EXPECT_EQ(BinarizeColour(0, 0, 0, BIN_RED, INT32_MIN), 255);
    // Brightness is compared as a sum against 100 x level, a product that does not fit 32 bits
    // here; a wrapped limit could turn this pixel white.
    EXPECT_EQ(BinarizeColour(255, 255, 255, BIN_BRIGHTNESS, INT32_MAX), 0);

    CRawImage words(3, 1, 16), out(3, 1, 32);
    // At level 128 the cut for words lies at 512, which is 4 x 128, and is strict again. 0xFFFF
    // must come out white, which it would not if words were read as signed.
    words.SetWord(0, 0, 0, 512);
    words.SetWord(1, 0, 0, 513);
    words.SetWord(2, 0, 0, 0xFFFF);
    out.Fill(0x42);
    ASSERT_EQ(Binarize(out, words, ConvBlock(9, 128)), IMG_OK);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(out.Byte(0, 0, c), 0);
        EXPECT_EQ(out.Byte(1, 0, c), 255);
        EXPECT_EQ(out.Byte(2, 0, c), 255);
    }
    EXPECT_EQ(out.Byte(0, 0, 3), 0x42);
    EXPECT_EQ(out.Byte(1, 0, 3), 0x42);
}

TEST(Binarize, InPlaceByValue)
{
    CRawImage img(37, 5, 24);
    img.Randomize(2);
    CRawImage copy(img), separate(37, 5, 24);
    // The reference is made before the in-place call, which overwrites its own source.
    ASSERT_EQ(Binarize(separate, copy, ConvBlock(BIN_BRIGHTNESS, 100)), IMG_OK);
    ASSERT_EQ(Binarize(img, img, ConvBlock(BIN_BRIGHTNESS, 100)), IMG_OK);
    EXPECT_EQ(img.Pixels(), separate.Pixels());
}

TEST(Binarize, BrightnessDifference)
{
    CRawImage field(9, 9, 8), out(9, 9, 8);
    field.Fill(100);
    ASSERT_EQ(Binarize(out, field, ConvBlock(BIN_DIFFERENCE, 20, 2)), IMG_OK);
    // On a flat field the mean minus the centre is 0, which is within 20, so every pixel is white.
    EXPECT_EQ(out.Pixels(), std::vector<uint8_t>(out.Pixels().size(), 255));

    field.Byte(4, 4) = 0;
    ASSERT_EQ(Binarize(out, field, ConvBlock(BIN_DIFFERENCE, 20, 2)), IMG_OK);
    EXPECT_EQ(out.Byte(4, 4), 0);
    // These pixels have the dark centre among their neighbours, which only lowers their mean. For
    // (6, 6) it is (0 + 100 + 100 + 100) / 4 = 75, and 75 - 100 = -25 stays under the level.
    for (int dy : {-2, 2})
        for (int dx : {-2, 2})
            EXPECT_EQ(out.Byte(4 + dx, 4 + dy), 255);
    int black = 0;
    for (uint8_t v : out.Pixels())
        black += v == 0;
    EXPECT_EQ(black, 1);

    // Colour source, 32-bit destination: brightness sums against 100 x level.
    CRawImage colour(9, 9, 24), out32(9, 9, 32);
    colour.Fill(100);
    colour.Byte(4, 4, 0) = colour.Byte(4, 4, 1) = colour.Byte(4, 4, 2) = 70;
    out32.Fill(0x11);
    // The centre sums to 7000 and its surroundings to 10000. The difference of 3000 exceeds 2900
    // at level 29, giving black, but equals 3000 at level 30, giving white.
    ASSERT_EQ(Binarize(out32, colour, ConvBlock(BIN_DIFFERENCE, 29, 2)), IMG_OK);
    EXPECT_EQ(out32.Byte(4, 4, 1), 0);
    EXPECT_EQ(out32.Byte(4, 4, 3), 0x11);
    ASSERT_EQ(Binarize(out32, colour, ConvBlock(BIN_DIFFERENCE, 30, 2)), IMG_OK);
    EXPECT_EQ(out32.Byte(4, 4, 1), 255);
}

TEST(Binarize, DifferenceNeighboursStayInsideTheRegion)
{
    // Only neighbours strictly inside the conditions are used: row offset -b
    // when i > b, +b when i < H - b. A negative distance stands for the same
    // neighbours as its size; a huge one leaves pixels without neighbours,
    // which count as no darker than their surroundings.
    CRawImage src(7, 6, 8);
    src.Randomize(5);
    for (int32_t distance : {1, 2, 3})
        for (int32_t level : {-5, 0, 10}) {
            CRawImage a(7, 6, 8), b(7, 6, 8);
            ASSERT_EQ(Binarize(a, src, ConvBlock(BIN_DIFFERENCE, level, distance)), IMG_OK);
            ASSERT_EQ(Binarize(b, src, ConvBlock(BIN_DIFFERENCE, level, -distance)), IMG_OK);
            EXPECT_EQ(a.Pixels(), b.Pixels());
            for (int i = 0; i < 6; ++i)
                for (int j = 0; j < 7; ++j) {
                    int64_t sum = 0, n = 0;
                    for (int sy : {-1, 1})
                        for (int sx : {-1, 1}) {
                            // The strict test on the low side means row 0 is never sampled, while
                            // the last row can be. At distance 3, row 3 fails both tests, so its
                            // pixels have no neighbours at all.
                            const bool rowOk = sy < 0 ? i > distance : i < 6 - distance;
                            const bool colOk = sx < 0 ? j > distance : j < 7 - distance;
                            if (rowOk && colOk) {
                                sum += src.Byte(j + sx * distance, i + sy * distance);
                                ++n;
                            }
                        }
                    const int64_t centre = src.Byte(j, i);
                    // The division drops the fraction, and a pixel without neighbours gets a
                    // difference of 0: white at levels 0 and 10, black at -5.
                    const int64_t mean = n ? sum / n : centre;
                    EXPECT_EQ(a.Byte(j, i), mean - centre <= level ? 255 : 0) << i << "," << j << " d " << distance;
                }
        }
    CRawImage c(7, 6, 8);
    // The size of INT32_MIN does not fit an int32_t, so a plain negation would overflow. No pixel
    // has neighbours at this distance, and 0 <= 0 makes all of them white.
    ASSERT_EQ(Binarize(c, src, ConvBlock(BIN_DIFFERENCE, 0, INT32_MIN)), IMG_OK);
    EXPECT_EQ(c.Pixels(), std::vector<uint8_t>(c.Pixels().size(), 255));
}

TEST(ConvertFromRgb, WorkedExamples)
{
    CRawImage src(4, 1, 32), dst(4, 1, 8);
    const int colours[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 3; ++c)
            src.Byte(x, 0, c) = uint8_t(colours[x][c]);
    ASSERT_EQ(Grey(dst, src), IMG_OK);
    // The results fit weights of 11, 59 and 30 percent for blue, green and red with the fraction
    // dropped: 255 x 30 / 100 = 76.5 gives 76.
    EXPECT_EQ(dst.Byte(0, 0), 28);
    EXPECT_EQ(dst.Byte(1, 0), 150);
    EXPECT_EQ(dst.Byte(2, 0), 76);
    EXPECT_EQ(dst.Byte(3, 0), 255);

    CRawImage out32(4, 1, 32);
    out32.Fill(0x33);
    ASSERT_EQ(Grey(out32, src), IMG_OK);
    EXPECT_EQ(out32.Byte(1, 0, 0), 150);
    EXPECT_EQ(out32.Byte(1, 0, 2), 150);
    EXPECT_EQ(out32.Byte(1, 0, 3), 0x33);

    CRawImage grey(4, 1, 8), words(4, 1, 16);
    EXPECT_EQ(Grey(dst, grey), IMG_ERR_FORMAT);
    EXPECT_EQ(Grey(words, src), IMG_ERR_FORMAT);
}

TEST(ConvertFromRgb, VectorKernelsEqualPlainOnEveryColour)
{
    // The AVX2 kernels are called directly here, and their instructions would fault on a processor
    // that lacks them.
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    // Every blue, green, red combination of 3-byte pixels (every fifth blue
    // level of 4-byte ones), one blue value a row of 65536 pixels.
    for (int32_t pixelBytes : {3, 4}) {
        std::vector<uint8_t> row(65536 * size_t(pixelBytes));
        std::vector<uint8_t> a(65536), b(65536);
        for (int blue = 0; blue < 256; blue += pixelBytes == 3 ? 1 : 5) {
            for (size_t x = 0; x < 65536; ++x) {
                row[x * pixelBytes] = uint8_t(blue);
                // The low byte of x is green and the high byte red, so x = 0x1234 gives green 0x34
                // and red 0x12, and one row covers all pairs.
                row[x * pixelBytes + 1] = uint8_t(x);
                row[x * pixelBytes + 2] = uint8_t(x >> 8);
            }
            GreyRowPlain(row.data(), pixelBytes, 65536, a.data());
            GreyRowAvx2(row.data(), pixelBytes, 65536, b.data());
            ASSERT_EQ(a, b) << "blue " << blue;
            // The limit lies one below the sum of the grey pixel whose three bytes equal blue,
            // 12799 against 12800 for blue 128, so each row has a pixel right at the edge.
            const int32_t limit = blue * 100 - 1;
            BrightnessThresholdRowPlain(row.data(), pixelBytes, 65536, limit, a.data());
            BrightnessThresholdRowAvx2(row.data(), pixelBytes, 65536, limit, b.data());
            ASSERT_EQ(a, b) << "blue " << blue;
        }
    }
}

TEST(ConvertFromRgb, VectorKernelsHandleEveryRowLength)
{
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    std::mt19937 rng(9);
    std::vector<uint8_t> src(80 * 4);
    for (auto& v : src)
        v = uint8_t(rng());
    for (size_t n = 0; n <= 80; ++n)
        for (int32_t pixelBytes : {3, 4}) {
            // Exactly n pixels, so that any read past the row is caught.
            std::vector<uint8_t> row(src.begin(), src.begin() + ptrdiff_t(n * pixelBytes));
            // The extra byte holding 7 reveals a kernel that writes past n results, and keeps the
            // buffers non-empty when n is 0.
            std::vector<uint8_t> a(n + 1, 7), b(n + 1, 7);
            GreyRowPlain(row.data(), pixelBytes, n, a.data());
            GreyRowAvx2(row.data(), pixelBytes, n, b.data());
            ASSERT_EQ(a, b) << n;
            // Sums run from 0 to 25500, so -1 and 25500 are the limits that every sum and no sum
            // exceeds.
            for (int32_t limit : {-1, 0, 12799, 25500}) {
                BrightnessThresholdRowPlain(row.data(), pixelBytes, n, limit, a.data());
                BrightnessThresholdRowAvx2(row.data(), pixelBytes, n, limit, b.data());
                ASSERT_EQ(a, b) << n << " " << limit;
            }
            // Here the row is read as n single bytes. 127 is where signed and unsigned byte order
            // part, which matters because AVX2 compares bytes as signed.
            for (int32_t limit : {-1, 0, 127, 254, 255}) {
                ByteThresholdRowPlain(row.data(), 1, n, limit, a.data());
                ByteThresholdRowAvx2(row.data(), n, limit, b.data());
                ASSERT_EQ(a, b) << n << " " << limit;
            }
        }
}

// Through the feature word each kernel level gives the plain kernels' bytes.
TEST(Binarize, EveryKernelLevelThroughTheFeatureWord)
{
    for (int32_t bits : {8, 24, 32}) {
        CRawImage src(67, 5, bits);
        src.Randomize(uint32_t(bits));
        for (int32_t method : {BIN_RED, BIN_BRIGHTNESS}) {
            // An 8-bit pixel has no separate red byte to test.
            if (bits == 8 && method != BIN_BRIGHTNESS)
                continue;
            IMGCONVPARAM p = ConvBlock(method, 90);
            CRawImage plain(67, 5, 24);
            // Feature word 0 selects the plain kernels. The width of 67 is 2 x 32 + 3, so a kernel
            // working in groups of 32 also has a remainder to handle.
            ASSERT_EQ(ImgBinarizeFor(0, plain.Desc(), src.Desc(), AsParam(p)), IMG_OK);
            for (int32_t features : KernelFeatureWords(true)) {
                CRawImage out(67, 5, 24);
                ASSERT_EQ(ImgBinarizeFor(features, out.Desc(), src.Desc(), AsParam(p)), IMG_OK);
                EXPECT_EQ(out.Bytes(), plain.Bytes()) << bits << " method " << method << " features " << features;
            }
        }
        // The grey conversion refuses 8-bit sources with IMG_ERR_FORMAT, so only the colour depths
        // go on.
        if (bits == 8)
            continue;
        IMGCONVPARAM p = ConvBlock(0);
        CRawImage plain(67, 5, 8);
        ASSERT_EQ(ImgConvertFromRgbFor(0, plain.Desc(), src.Desc(), AsParam(p)), IMG_OK);
        for (int32_t features : KernelFeatureWords(true)) {
            CRawImage out(67, 5, 8);
            ASSERT_EQ(ImgConvertFromRgbFor(features, out.Desc(), src.Desc(), AsParam(p)), IMG_OK);
            EXPECT_EQ(out.Bytes(), plain.Bytes()) << bits << " features " << features;
        }
    }
}

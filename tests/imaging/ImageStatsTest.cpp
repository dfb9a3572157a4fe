// ImgWindowMean, ImgHistogram and ImgEdgeStrength with InitImgStatParam.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "imaging/ImageStats.h"
#include "imaging/CpuInfo.h"
#include "imaging/kernels/StatsKernels.h"
#include "tests/support/KernelWords.h"
#include "tests/support/RawImage.h"
#include "tests/support/SkipReason.h"

namespace {

// The braces zero the whole block first because InitImgStatParam leaves reserved2, edgeSum and
// edgeCount as it finds them. Without that, tests that expect untouched edge totals of 0 would
// read stack garbage.
IMGSTATPARAM StatBlock()
{
    IMGSTATPARAM p{};
    InitImgStatParam(&p);
    return p;
}

// The operations take the generic parameter header and tell the real block from its type and size
// fields, so the statistics block is passed by a cast of its address.
IMGPARAM* Header(IMGSTATPARAM& p) { return reinterpret_cast<IMGPARAM*>(&p); }

// The measured image goes in the first argument and the optional source stays null. Results come
// back in p, so passing the same block again continues its sums.
IMGRESULT WindowMean(CRawImage& img, IMGSTATPARAM& p) { return ImgWindowMean(img.Desc(), nullptr, Header(p), nullptr, 0); }
IMGRESULT Histogram(CRawImage& img, IMGSTATPARAM& p) { return ImgHistogram(img.Desc(), nullptr, Header(p), nullptr, 0); }
// With a null src, dst is also the picture that is measured. Otherwise src is measured and dst
// only receives the magnitudes.
IMGRESULT Edges(CRawImage& dst, CRawImage* src, IMGSTATPARAM& p)
{
    return ImgEdgeStrength(dst.Desc(), src ? src->Desc() : nullptr, Header(p), nullptr, 0);
}

// Builds a one-row 16-bit image with one pixel per word, so a test can choose the exact stored
// words, including those above the data range.
CRawImage WordImage(std::initializer_list<uint16_t> words)
{
    CRawImage img(int32_t(words.size()), 1, 16);
    int x = 0;
    for (uint16_t w : words)
        img.SetWord(x++, 0, 0, w);
    return img;
}

}  // namespace

TEST(ImageStats, InitImgStatParamDefaults)
{
    IMGSTATPARAM p;
    // A non-zero fill makes any field that the initialiser skips stand out in the checks below.
    std::memset(&p, 0xAB, sizeof(p));
    // These three fields get recognisable values because the initialiser must leave them alone;
    // the checks after the call expect 77, 3.5 and 9 again.
    p.reserved2 = 77;
    p.edgeSum = 3.5f;
    p.edgeCount = 9;
    EXPECT_EQ(InitImgStatParam(&p), &p);
    EXPECT_EQ(p.size, 320u);
    EXPECT_EQ(p.type, IMGPARAM_STATS);
    EXPECT_EQ(p.reserved1, 0);
    EXPECT_EQ(p.reserved2, 77);
    EXPECT_EQ(p.edgeSum, 3.5f);
    EXPECT_EQ(p.edgeCount, 9);
    EXPECT_EQ(p.dataBits, 10);
    EXPECT_EQ(p.rightAligned, 1);
    // Both kernels are listed row by row. kernelX weighs the right column against the left one,
    // and kernelY the bottom row against the top one.
    const int32_t sobelX[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1}, sobelY[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(p.kernelX[i], sobelX[i]);
        EXPECT_EQ(p.kernelY[i], sobelY[i]);
    }
    EXPECT_EQ(p.bandLow, 50.0f);
    EXPECT_EQ(p.bandHigh, 256.0f);
    EXPECT_EQ(p.edgeMeanInt, 0);
    EXPECT_EQ(p.edgeMean, 0.0f);
    // The window sums have to start at zero because ImgWindowMean adds to whatever the block
    // already holds.
    EXPECT_EQ(p.levelSum, 0.0);
    EXPECT_EQ(p.sampleCount, 0);
    EXPECT_EQ(p.meanInt, 0);
    EXPECT_EQ(p.mean, 0.0);
    EXPECT_EQ(p.channelSums[2], 0.0);
    EXPECT_EQ(p.channelMeansInt[1], 0);
    EXPECT_EQ(p.channelMeans[0], 0.0);
    EXPECT_EQ(p.windowLow, 0);
    EXPECT_EQ(p.windowHigh, 255);
    EXPECT_EQ(p.secondSet.levelSum, 0.0);
    EXPECT_EQ(p.secondSet.sampleCount, 0);
    EXPECT_EQ(p.secondSet.channelMeans[2], 0.0);
    EXPECT_EQ(p.secondSet.windowLow, 0);
    EXPECT_EQ(p.secondSet.windowHigh, 255);
    EXPECT_EQ(p.histogram, nullptr);
}

// Several calls carry two faults at once, so the code returned shows which check comes first.
// Callers that react to a particular code depend on this order.
TEST(ImageStats, CheckOrder)
{
    CRawImage grey(4, 4, 8), words(4, 4, 16), colour(4, 4, 24), wide(4, 4, 32);
    IMGSTATPARAM p = StatBlock();
    // Three runs of 256 counters, enough for a 24-bit image. With a table set, the histogram
    // cannot fail for lack of one and mask the code under test.
    int32_t table[768] = {};
    p.histogram = table;
    for (IMGOPFUNC op : {ImgWindowMean, ImgHistogram, ImgEdgeStrength}) {
        EXPECT_EQ(op(nullptr, nullptr, Header(p), nullptr, 0), IMG_ERR_NULL);
        EXPECT_EQ(op(grey.Desc(), nullptr, nullptr, nullptr, 0), IMG_ERR_NULL);
        // The descriptor is one fault and the block type the other: the size error wins, so the
        // image descriptor is checked before the parameter type.
        IMGDESC small = *grey.Desc();
        small.size = 47;
        IMGSTATPARAM wrongType = p;
        wrongType.type = IMGPARAM_FILL;
        EXPECT_EQ(op(&small, nullptr, Header(wrongType), nullptr, 0), IMG_ERR_SIZE);
        EXPECT_EQ(op(grey.Desc(), nullptr, Header(wrongType), nullptr, 0), IMG_ERR_PARAMTYPE);
        IMGSTATPARAM shortBlock = p;
        // One byte less than the 320 that the initialiser sets. The type is right here, so the
        // size check is reached.
        shortBlock.size = 319;
        EXPECT_EQ(op(grey.Desc(), nullptr, Header(shortBlock), nullptr, 0), IMG_ERR_SIZE);
        EXPECT_EQ(op(wide.Desc(), nullptr, Header(p), nullptr, 0), IMG_ERR_FORMAT);
        // The 32-bit format alone gives IMG_ERR_FORMAT, as the call above shows. With the pixel
        // pointer also missing the answer is IMG_ERR_NOBITS, so the pointer is checked before the
        // format.
        IMGDESC noBits = *wide.Desc();
        noBits.bits = nullptr;
        EXPECT_EQ(op(&noBits, nullptr, Header(p), nullptr, 0), IMG_ERR_NOBITS);
    }
    // Edge strength is stricter than the other two: it measures 8-bit pixels only. A 24-bit
    // destination is accepted when a separate 8-bit source is given, and a 16-bit one is refused
    // even then.
    EXPECT_EQ(ImgEdgeStrength(words.Desc(), nullptr, Header(p), nullptr, 0), IMG_ERR_FORMAT);
    EXPECT_EQ(ImgEdgeStrength(colour.Desc(), nullptr, Header(p), nullptr, 0), IMG_ERR_FORMAT);
    EXPECT_EQ(ImgEdgeStrength(colour.Desc(), colour.Desc(), Header(p), nullptr, 0), IMG_ERR_FORMAT);
    EXPECT_EQ(ImgEdgeStrength(words.Desc(), grey.Desc(), Header(p), nullptr, 0), IMG_ERR_FORMAT);
    // The optional source is checked but not size-tested.
    IMGDESC source = *grey.Desc();
    source.size = 0;
    EXPECT_EQ(ImgEdgeStrength(colour.Desc(), &source, Header(p), nullptr, 0), IMG_OK);
    // The image is 4 pixels wide, so a right edge of 5 reaches outside it.
    source.roi.right = 5;
    EXPECT_EQ(ImgEdgeStrength(colour.Desc(), &source, Header(p), nullptr, 0), IMG_ERR_ROI);
    // Default blocks: window mean and edge strength run; the histogram has no table.
    IMGPARAM header{0, IMGPARAM_DEFAULT};
    EXPECT_EQ(ImgWindowMean(grey.Desc(), nullptr, &header, nullptr, 0), IMG_OK);
    EXPECT_EQ(ImgEdgeStrength(grey.Desc(), nullptr, &header, nullptr, 0), IMG_OK);
    EXPECT_EQ(ImgHistogram(grey.Desc(), nullptr, &header, nullptr, 0), IMG_ERR_NULL);
}

TEST(WindowMean, GreyLevelsInsideTheWindow)
{
    CRawImage img(4, 2, 8);
    const uint8_t values[8] = {10, 20, 30, 200, 250, 255, 0, 5};
    for (int i = 0; i < 8; ++i)
        img.Byte(i % 4, i / 4) = values[i];
    IMGSTATPARAM p = StatBlock();
    // Both window limits are inclusive: 5 and 250 count, while 0 and 255 fall outside. That leaves
    // 10 + 20 + 30 + 200 + 250 + 5 = 515 over six samples, and 85.83 is cut to 85.
    p.windowLow = 5;
    p.windowHigh = 250;
    ASSERT_EQ(WindowMean(img, p), IMG_OK);
    EXPECT_EQ(p.sampleCount, 6);
    EXPECT_EQ(p.levelSum, 515.0);
    EXPECT_DOUBLE_EQ(p.mean, 515.0 / 6);
    EXPECT_EQ(p.meanInt, 85);
    // A second call adds to the sums: the mean over both regions together.
    img.SetRoi(0, 0, 2, 1);
    ASSERT_EQ(WindowMean(img, p), IMG_OK);
    EXPECT_EQ(p.sampleCount, 8);
    EXPECT_EQ(p.levelSum, 545.0);
    EXPECT_EQ(p.meanInt, 68);
    // Nothing inside the window: 12, the old mean stays.
    IMGSTATPARAM none = StatBlock();
    // No pixel has the level 251 or 252, so there is nothing to divide by. The 42 shows that the
    // integer mean is not overwritten in that case.
    none.windowLow = 251;
    none.windowHigh = 252;
    none.meanInt = 42;
    // The region was narrowed to two pixels above; the full picture is needed to show that none of
    // its levels fits the window.
    img.SetRoi(0, 0, 4, 2);
    EXPECT_EQ(WindowMean(img, none), IMG_ERR_MODE);
    EXPECT_EQ(none.meanInt, 42);
    EXPECT_EQ(none.sampleCount, 0);
}

TEST(WindowMean, SixteenBitViews)
{
    struct Case {
        uint16_t word;
        int32_t dataBits, rightAligned, windowHigh;
        double value;
    };
    // Right-aligned words are masked to the data bits (0x1234 at 12 bits gives 0x234), others are
    // shifted down (0x123). A count of 11 is read as 10 bits, so 0xFFFF gives 1023. With
    // windowHigh at 255 a right-aligned word is seen as the low byte of word >> 2: 1024 gives 256
    // and so 0, and 0x1234 gives 0x48D and so 0x8D.
    const Case cases[] = {
        {0x1234, 12, 1, 4095, 0x234}, {0x1234, 12, 0, 4095, 0x123},  {1023, 10, 1, 255, 255},
        {1024, 10, 1, 255, 0},        {0xFF00, 10, 0, 255, 255},      {0xFFFF, 16, 1, 65535, 65535},
        {0xFFFF, 13, 1, 9000, 8191},  {0xFFFF, 14, 0, 20000, 16383},  {0xFFFF, 11, 1, 5000, 1023},
        {0xFFFF, 11, 0, 5000, 1023},  {0x1234, 12, 1, 255, 0x8D},
    };
    for (const Case& c : cases) {
        // With a single pixel the level sum is the converted sample itself. Even a sample of 0
        // counts, since windowLow is 0, so the call succeeds.
        CRawImage img = WordImage({c.word});
        IMGSTATPARAM p = StatBlock();
        p.dataBits = c.dataBits;
        p.rightAligned = c.rightAligned;
        p.windowHigh = c.windowHigh;
        ASSERT_EQ(WindowMean(img, p), IMG_OK) << std::hex << c.word;
        EXPECT_EQ(p.levelSum, c.value) << std::hex << c.word << std::dec << " bits " << c.dataBits;
    }
}

TEST(WindowMean, ColourIgnoresTheWindow)
{
    CRawImage img(2, 1, 24);
    const uint8_t px[2][3] = {{10, 100, 255}, {21, 0, 250}};
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            img.Byte(x, 0, c) = px[x][c];
    IMGSTATPARAM p = StatBlock();
    // No level can satisfy a window from 300 to 1, so a result at all shows that colour images
    // skip the window test.
    p.windowLow = 300;
    p.windowHigh = 1;
    ASSERT_EQ(WindowMean(img, p), IMG_OK);
    // The count is in pixels, not bytes. The channel sums are 31, 100 and 505, and the halves 15.5
    // and 252.5 are cut to 15 and 252. The grey mean stays at 0.
    EXPECT_EQ(p.sampleCount, 2);
    EXPECT_EQ(p.channelSums[0], 31.0);
    EXPECT_EQ(p.channelMeans[0], 15.5);
    EXPECT_EQ(p.channelMeansInt[0], 15);
    EXPECT_EQ(p.channelMeansInt[1], 50);
    EXPECT_EQ(p.channelMeansInt[2], 252);
    EXPECT_EQ(p.meanInt, 0);
}

TEST(WindowMean, FractionalSumsAddSampleBySample)
{
    // A sum that is not a whole number takes every sample in turn, as the
    // accumulation is defined; a whole one gives the same with one addition.
    CRawImage img(16, 16, 8);
    img.Randomize(3);
    // 0.1 makes every addition round. 1e17 is whole, but doubles there lie 16 apart, so each
    // sample rounds alone: adding 5 changes nothing, adding 10 adds 16. 123 stays exact
    // throughout.
    for (double start : {0.1, 1e17, 123.0}) {
        IMGSTATPARAM p = StatBlock();
        p.levelSum = start;
        double expected = start;
        // The samples are added row by row from the left, because rounding makes the result depend
        // on the order. The comparison below is exact.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                expected += img.Byte(x, y);
        ASSERT_EQ(WindowMean(img, p), IMG_OK);
        EXPECT_EQ(p.levelSum, expected) << start;
    }
}

TEST(Histogram, CountsAddUp)
{
    CRawImage img(5, 3, 8);
    img.Randomize(6);
    int32_t table[256] = {};
    IMGSTATPARAM p = StatBlock();
    p.histogram = table;
    ASSERT_EQ(Histogram(img, p), IMG_OK);
    int32_t expected[256] = {};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            ++expected[img.Byte(x, y)];
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(table[v], expected[v]);
    // The table belongs to the caller and is not cleared by the call, so a second run over the
    // same image doubles each count.
    ASSERT_EQ(Histogram(img, p), IMG_OK);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(table[v], 2 * expected[v]);

    CRawImage colour(3, 2, 24);
    colour.Randomize(7);
    int32_t runs[768] = {};
    p.histogram = runs;
    ASSERT_EQ(Histogram(colour, p), IMG_OK);
    // Each channel has its own run of 256 counters, so channel c at level v is counted at 256 * c
    // + v.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(runs[256 * c + colour.Byte(1, 1, c)] >= 1, true);
    int32_t total = 0;
    for (int32_t v : runs)
        total += v;
    // 3 x 2 pixels with 3 channels give 18 counts.
    EXPECT_EQ(total, 18);
}

TEST(Histogram, TwelveBitFrameWithWordsAboveTheRange)
{
    // The table has exactly 4096 entries; words above 4095 are not counted.
    CRawImage img = WordImage({0, 4095, 4096, 0xFFFF, 0x1234, 100, 100});
    // The table has no spare entries, so counting a word such as 0xFFFF without a range test would
    // write past its end.
    auto table = std::make_unique<int32_t[]>(4096);
    IMGSTATPARAM p = StatBlock();
    p.dataBits = 12;
    p.histogram = table.get();
    ASSERT_EQ(Histogram(img, p), IMG_OK);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[4095], 1);
    EXPECT_EQ(table[100], 2);
    int32_t total = 0;
    for (int i = 0; i < 4096; ++i)
        total += table[i];
    // Only 0, 4095 and the two 100s count. 0x1234 is dropped here, whereas the window mean masks
    // the same word to 0x234.
    EXPECT_EQ(total, 4);
    // Top-aligned words are shifted down and always fit.
    std::fill(table.get(), table.get() + 4096, 0);
    // At 12 bits the words are now shifted right by 4: 0xFFFF gives 0xFFF, 4096 gives 0x100 and
    // 100 gives 6.
    p.rightAligned = 0;
    ASSERT_EQ(Histogram(img, p), IMG_OK);
    EXPECT_EQ(table[0xFFF], 1);
    EXPECT_EQ(table[0x123], 1);
    EXPECT_EQ(table[0x100], 1);
    EXPECT_EQ(table[6], 2);  // 100, 100
    p.dataBits = 17;
    EXPECT_EQ(Histogram(img, p), IMG_ERR_MODE);
}

TEST(EdgeStrength, UniformImageCountsNothing)
{
    CRawImage img(10, 10, 8);
    img.Fill(90);
    IMGSTATPARAM p = StatBlock();
    ASSERT_EQ(Edges(img, nullptr, p), IMG_OK);
    // The weights of each Sobel kernel add up to 0, so a flat area has magnitude 0, below bandLow.
    // With no edge counted the means keep their starting zeros and nothing is divided.
    EXPECT_EQ(p.edgeCount, 0);
    EXPECT_EQ(p.edgeSum, 0.0f);
    EXPECT_EQ(p.edgeMeanInt, 0);
    EXPECT_EQ(p.edgeMean, 0.0f);
}

TEST(EdgeStrength, VerticalStepEdge)
{
    // Columns 0-4 black, 5-9 at 255: the edge columns 4 and 5 have magnitude
    // 1020, above the band, and are written as 255.
    CRawImage src(10, 6, 8), dst(10, 6, 8);
    for (int y = 0; y < 6; ++y)
        for (int x = 5; x < 10; ++x)
            src.Byte(x, y) = 255;
    // The 7 marks pixels that are never written, as opposed to those written as 0.
    dst.Fill(7);
    IMGSTATPARAM p = StatBlock();
    // With no edge inside the band the old mean must survive, which the 5 makes visible.
    p.edgeMeanInt = 5;
    ASSERT_EQ(Edges(dst, &src, p), IMG_OK);
    EXPECT_EQ(p.edgeCount, 0);
    EXPECT_EQ(p.edgeMeanInt, 5);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            // A 3 x 3 kernel needs a neighbour on every side, so the outermost rows and columns
            // are left alone.
            const bool interior = x >= 1 && x <= 8 && y >= 1 && y <= 4;
            const int expected = !interior ? 7 : (x == 4 || x == 5) ? 255 : 0;
            EXPECT_EQ(dst.Byte(x, y), expected) << x << "," << y;
        }
    // A gentler edge is counted: 60 gives 240 inside the band.
    for (int y = 0; y < 6; ++y)
        for (int x = 5; x < 10; ++x)
            src.Byte(x, y) = 60;
    // Magnitude 60 * (1 + 2 + 1) = 240 in two columns of four interior rows gives 8 edges and a
    // sum of 1920. The run is in place, so the exact sum also shows that the original neighbours
    // are measured, not magnitudes already written above them.
    ASSERT_EQ(Edges(src, nullptr, p), IMG_OK);
    EXPECT_EQ(p.edgeCount, 8);
    EXPECT_EQ(p.edgeSum, 1920.0f);
    EXPECT_EQ(p.edgeMean, 240.0f);
    EXPECT_EQ(p.edgeMeanInt, 240);
}

TEST(EdgeStrength, SmallerRegionAppliesAndBorderStays)
{
    CRawImage src(12, 9, 8), dst(20, 20, 24);
    src.Randomize(12);
    dst.Fill(0x66);
    dst.SetRoi(2, 3, 10, 20);  // 8 x 17; the source is 12 x 9
    IMGSTATPARAM p = StatBlock();
    ASSERT_EQ(Edges(dst, &src, p), IMG_OK);
    IMGSTATPARAM alone = StatBlock();
    // The region common to both images is 8 x 9, starting at the source's top-left corner.
    // Measuring a copy of just that part must give the same totals.
    CRawImage crop(8, 9, 8);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 8; ++x)
            crop.Byte(x, y) = src.Byte(x, y);
    ASSERT_EQ(Edges(crop, nullptr, alone), IMG_OK);
    EXPECT_EQ(p.edgeCount, alone.edgeCount);
    EXPECT_EQ(p.edgeSum, alone.edgeSum);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The common region covers columns 2 to 9 and rows 3 to 11 of dst, and its one-pixel
            // border is not written.
            const bool written = x >= 3 && x <= 8 && y >= 4 && y <= 10;
            for (int c = 0; c < 3 && !written; ++c) {
                ASSERT_EQ(dst.Byte(x, y, c), 0x66) << x << "," << y;
            }
        }
    EXPECT_EQ(dst.Byte(3, 4, 0), dst.Byte(3, 4, 2));
    // Regions narrower than 3 evaluate nothing.
    IMGSTATPARAM narrow = StatBlock();
    // Unlike the window sums, the edge totals restart with each call: old values are cleared even
    // when no pixel can be evaluated.
    narrow.edgeSum = 99.0f;
    narrow.edgeCount = 3;
    src.SetRoi(0, 0, 2, 9);
    ASSERT_EQ(Edges(src, nullptr, narrow), IMG_OK);
    EXPECT_EQ(narrow.edgeSum, 0.0f);
    EXPECT_EQ(narrow.edgeCount, 0);
}

TEST(EdgeStrength, AnyKernelWeights)
{
    // Weights far beyond 16 bits take the exact wide path.
    CRawImage img(5, 5, 8);
    img.Randomize(2);
    IMGSTATPARAM p = StatBlock();
    for (int i = 0; i < 9; ++i) {
        // One product can reach about 2^31 * 255, far beyond 32 bits, so the sums need wider
        // arithmetic.
        p.kernelX[i] = INT32_MAX - i;
        p.kernelY[i] = INT32_MIN + i;
    }
    // The open band counts every evaluated pixel, which is the 3 x 3 interior of the 5 x 5 image.
    p.bandLow = 0.0f;
    p.bandHigh = INFINITY;
    ASSERT_EQ(Edges(img, nullptr, p), IMG_OK);
    EXPECT_EQ(p.edgeCount, 9);
    EXPECT_GT(p.edgeMean, 1e9f);
}

TEST(EdgeStrength, VectorKernelEqualsPlain)
{
    // Running the AVX2 kernel on a processor without it would end the process with an illegal
    // instruction.
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    std::mt19937 rng(4);
    const int32_t width = 150;
    std::vector<uint8_t> rows(3 * width);
    // About three quarters of the bytes stay within 128 to 135 and the rest are arbitrary, so weak
    // and strong gradients both occur.
    for (auto& v : rows)
        v = uint8_t(rng() % 4 == 0 ? rng() : 128 + rng() % 8);
    // The default Sobel pair, then uneven weights that do not cancel out, then a kernel that
    // passes the centre pixel through with a band that admits any level.
    EDGEKERNEL kernels[3] = {
        {{-1, 0, 1, -2, 0, 2, -1, 0, 1}, {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 50.0f, 256.0f, true},
        {{3, -10, 7, 1, 2, -3, 0, 0, 4}, {-20, 5, 9, 0, 1, 1, 3, -3, 2}, 1.5f, 4000.0f, true},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, -1.0f, 1e9f, true},
    };
    for (const EDGEKERNEL& k : kernels)
        for (int32_t w = 3; w <= width; w += 13) {
            std::vector<uint8_t> a(size_t(w), 1), b(size_t(w), 1);
            // The sums start above zero, as they do in the middle of an image. The float sums are
            // compared exactly, so the vector kernel must round its additions just as the plain
            // one does.
            EDGESUM sa{0.5f, 2}, sb{0.5f, 2};
            EdgeRowPlain(rows.data(), rows.data() + width, rows.data() + 2 * width, w, k, a.data(), sa);
            EdgeRowAvx2(rows.data(), rows.data() + width, rows.data() + 2 * width, w, k, b.data(), sb);
            ASSERT_EQ(a, b) << w;
            ASSERT_EQ(sa.count, sb.count) << w;
            ASSERT_EQ(sa.sum, sb.sum) << w;
        }
}

// Through the feature word each kernel level gives the plain kernel's sums
// and magnitudes.
TEST(EdgeStrength, EveryKernelLevelThroughTheFeatureWord)
{
    CRawImage src(91, 17, 8);
    src.Randomize(21);
    IMGSTATPARAM plainBlock = StatBlock();
    CRawImage plain(91, 17, 24);
    // A feature word of 0 selects the plain kernel, whose output is the reference for the other
    // levels.
    ASSERT_EQ(ImgEdgeStrengthFor(0, plain.Desc(), src.Desc(), Header(plainBlock)), IMG_OK);
    for (int32_t features : KernelFeatureWords(true)) {
        IMGSTATPARAM p = StatBlock();
        CRawImage out(91, 17, 24);
        ASSERT_EQ(ImgEdgeStrengthFor(features, out.Desc(), src.Desc(), Header(p)), IMG_OK);
        EXPECT_EQ(out.Bytes(), plain.Bytes()) << features;
        EXPECT_EQ(p.edgeCount, plainBlock.edgeCount) << features;
        EXPECT_EQ(p.edgeSum, plainBlock.edgeSum) << features;
    }
}

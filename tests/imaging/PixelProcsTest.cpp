#include <gtest/gtest.h>

#include <vector>

#include "imaging/DibImage.h"
#include "imaging/PixelProcs.h"
#include "tests/support/RawImage.h"

namespace {

// Calls a blit procedure with this block of the source placed at (x, row) of
// the destination, as CDibImage::ApplyBlitProc does after clipping.
intptr_t Blit(BLITPROC proc, CRawImage& dst, CRawImage& src, RECT block, int x, int row)
{
    return proc(dst.Data(), src.Data(), &block, x, row, uint16_t(dst.BytesPerPixel()), uint16_t(src.BytesPerPixel()),
                dst.stride, src.stride, 0, 0);
}

intptr_t Stretch(STRETCHPROC proc, CRawImage& dst, CRawImage& src)
{
    RECT d{0, 0, dst.width, dst.height}, s{0, 0, src.width, src.height};
    return proc(dst.Data(), src.Data(), &d, &s, SIZE{dst.width, dst.height}, SIZE{src.width, src.height},
                uint16_t(dst.BytesPerPixel()), uint16_t(src.BytesPerPixel()), dst.stride, src.stride, 0, 0);
}

void SetBgr(CRawImage& image, int x, int y, uint8_t b, uint8_t g, uint8_t r)
{
    uint8_t* p = image.Pixel(x, y);
    p[0] = b, p[1] = g, p[2] = r;
}

TEST(PixelProcs, CountZeroPixelsCountsFirstBytesOfTheBlock)
{
    CRawImage white = CRawImage::Filled(4, 4, 24, 255);
    CRawImage unused(1, 1, 24);
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 3; ++x)
            SetBgr(white, x, y, 0, 0, 0);
    EXPECT_EQ(Blit(CountZeroPixelsProc, white, unused, {0, 0, 4, 4}, 0, 0), 4);
    // Blue 0 counts whatever green and red hold; red 0 alone does not.
    SetBgr(white, 0, 0, 0, 255, 255);
    SetBgr(white, 3, 3, 255, 0, 0);
    EXPECT_EQ(Blit(CountZeroPixelsProc, white, unused, {0, 0, 4, 4}, 0, 0), 5);
    // A 2 x 2 block placed at (2, 2) covers one black pixel.
    EXPECT_EQ(Blit(CountZeroPixelsProc, white, unused, {5, 7, 7, 9}, 2, 2), 1);
    EXPECT_EQ(Blit(CountZeroPixelsProc, white, unused, {0, 0, 0, 0}, 0, 0), 0);

    CRawImage grey = CRawImage::Filled(5, 3, 8, 9);
    grey.Pixel(4, 2)[0] = 0;
    EXPECT_EQ(Blit(CountZeroPixelsProc, grey, unused, {0, 0, 5, 3}, 0, 0), 1);
}

TEST(PixelProcs, ResizeNearestTakesTruncatedPositions)
{
    CRawImage src(4, 4, 24);
    CRawImage half(2, 2, 24);
    CRawImage twice(8, 8, 24);
    src.Randomize(8);
    EXPECT_EQ(Stretch(ResizeNearest24Proc, half, src), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(std::memcmp(half.Pixel(x, y), src.Pixel(2 * x, 2 * y), 3), 0) << x << "," << y;
    EXPECT_EQ(Stretch(ResizeNearest24Proc, twice, src), 1);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(std::memcmp(twice.Pixel(x, y), src.Pixel(x / 2, y / 2), 3), 0) << x << "," << y;

    CRawImage three(3, 1, 24), two(2, 1, 24);  // fx = 1.5: columns 0 and 1
    three.Randomize(9);
    Stretch(ResizeNearest24Proc, two, three);
    EXPECT_EQ(std::memcmp(two.Pixel(0, 0), three.Pixel(0, 0), 3), 0);
    EXPECT_EQ(std::memcmp(two.Pixel(1, 0), three.Pixel(1, 0), 3), 0);
}

TEST(PixelProcs, ResizeNearestGreyFillsAllThreeChannels)
{
    CRawImage grey = CRawImage::Filled(2, 2, 8, 77);
    CRawImage out(3, 3, 24);
    grey.Pixel(1, 1)[0] = 200;
    EXPECT_EQ(Stretch(ResizeNearest8To24Proc, out, grey), 1);
    EXPECT_EQ(std::vector<int>({out.Pixel(0, 0)[0], out.Pixel(0, 0)[1], out.Pixel(0, 0)[2]}), std::vector<int>({77, 77, 77}));
    EXPECT_EQ(out.Pixel(2, 2)[1], 200);  // 2 x (2/3) = 1.33: source pixel 1
    // A 32-bit destination keeps its fourth byte.
    CRawImage wide = CRawImage::Filled(1, 1, 32, 5);
    Stretch(ResizeNearest8To24Proc, wide, grey);
    EXPECT_EQ(wide.Pixel(0, 0)[2], 77);
    EXPECT_EQ(wide.Pixel(0, 0)[3], 5);
}

TEST(PixelProcs, ResizeAverageTakesTheRoundedMeanOfEveryCoveredPixel)
{
    struct CASE {
        const char* Name;
        int SrcWidth, SrcHeight, SrcBits;
        std::vector<int> Samples;  // per source pixel, memory rows first
        int DstWidth, DstHeight;
        std::vector<int> Expected;  // per destination pixel, blue green red
    };
    const CASE cases[] = {
        // 2 x 2 blocks, each channel on its own: blue (1 + 2 + 3 + 4) / 4 =
        // 2.5 rounds up, green 0.25 down, red 254.75 up.
        {"halved colour", 4, 2, 24,
         {1, 0, 255, 2, 0, 255, 10, 100, 0, 10, 0, 0, 3, 0, 255, 4, 1, 254, 10, 0, 0, 10, 0, 2}, 2, 1,
         {3, 0, 255, 10, 25, 1}},
        // 3 columns over 2: the first takes column 0, the second 1 and 2.
        {"grey in thirds", 3, 1, 8, {10, 20, 31}, 2, 1, {10, 10, 10, 26, 26, 26}},
        // A one-pixel line in 5 columns over 2 stays in the mean of its column.
        {"thin line", 5, 1, 8, {255, 255, 0, 255, 255}, 2, 1, {255, 255, 255, 170, 170, 170}},
        // The fourth byte is no colour.
        {"alpha left out", 2, 1, 32, {10, 10, 10, 0, 20, 20, 20, 255}, 1, 1, {15, 15, 15}},
        // A larger rectangle repeats the pixels.
        {"enlarged", 1, 1, 8, {42}, 3, 2, std::vector<int>(18, 42)},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Name);
        CRawImage src(c.SrcWidth, c.SrcHeight, c.SrcBits);
        const int channels = c.SrcBits / 8;
        for (int i = 0; i < c.SrcWidth * c.SrcHeight; ++i)
            for (int ch = 0; ch < channels; ++ch)
                src.Pixel(i % c.SrcWidth, i / c.SrcWidth)[ch] = uint8_t(c.Samples[size_t(i * channels + ch)]);
        CRawImage dst = CRawImage::Filled(c.DstWidth, c.DstHeight, 24, 7);
        EXPECT_EQ(Stretch(ResizeAverageTo24Proc, dst, src), 1);
        std::vector<int> got;
        for (int i = 0; i < c.DstWidth * c.DstHeight; ++i)
            for (int ch = 0; ch < 3; ++ch)
                got.push_back(dst.Pixel(i % c.DstWidth, i / c.DstWidth)[ch]);
        EXPECT_EQ(got, c.Expected);
    }
    // Other source depths are refused, the destination untouched.
    CRawImage words(2, 2, 16);
    CRawImage untouched = CRawImage::Filled(1, 1, 24, 7);
    EXPECT_EQ(Stretch(ResizeAverageTo24Proc, untouched, words), 0);
    EXPECT_EQ(untouched.Pixel(0, 0)[0], 7);
}

TEST(PixelProcs, Gray10ToRgbShiftsAndWraps)
{
    const uint16_t words[] = {1023, 512, 3, 1024, 1027};
    const int expected[] = {255, 128, 0, 0, 0};
    CRawImage src(5, 1, 16);
    CRawImage dst = CRawImage::Filled(5, 1, 32, 9);
    for (int x = 0; x < 5; ++x)
        src.SetWord(x, 0, words[x]);
    EXPECT_EQ(Blit(Gray10ToRgbProc, dst, src, {0, 0, 5, 1}, 0, 0), 1);
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(std::vector<int>({dst.Pixel(x, 0)[0], dst.Pixel(x, 0)[1], dst.Pixel(x, 0)[2]}),
                  std::vector<int>(3, expected[x]))
            << words[x];
        EXPECT_EQ(dst.Pixel(x, 0)[3], 9);
    }
    // A block from (3, 0) placed at column 1.
    CRawImage small(3, 1, 24);
    Blit(Gray10ToRgbProc, small, src, {3, 0, 5, 1}, 1, 0);
    EXPECT_EQ(small.Pixel(0, 0)[0], 0);
    EXPECT_EQ(small.Pixel(1, 0)[0], 0);
    EXPECT_EQ(small.Pixel(2, 0)[0], 0);
    src.SetWord(3, 0, 400);
    Blit(Gray10ToRgbProc, small, src, {3, 0, 5, 1}, 1, 0);
    EXPECT_EQ(small.Pixel(1, 0)[2], 100);
}

}  // namespace

// Through the image's bridges, as the program calls them.
namespace {

TEST(PixelProcsBridge, PolygonAreaCountsTheBlackPixels)
{
    CDibImage work;
    ASSERT_TRUE(work.Create(40, 30, 24));
    ASSERT_TRUE(work.Fill(nullptr, 0xFFFFFF));
    const RECT black{5, 4, 15, 10};  // picture coordinates: 10 x 6 pixels
    ASSERT_TRUE(work.Fill(&black, 0x000000));
    EXPECT_EQ(work.ApplyBlitProc(CountZeroPixelsProc, &work, nullptr, 0, 0, 0, 0), 60);
    // A source placed partly outside: only the overlap is counted.
    const RECT corner{0, 0, 10, 10};
    EXPECT_EQ(work.ApplyBlitProc(CountZeroPixelsProc, &work, &corner, 35, 25, 0, 0), 0);
    EXPECT_EQ(work.ApplyBlitProc(CountZeroPixelsProc, &work, &corner, 10, 5, 0, 0), 5 * 5);
}

TEST(PixelProcsBridge, NavigatorAndThumbnailPictures)
{
    CDibImage grey, colour, words, thumb;
    ASSERT_TRUE(grey.Create(8, 6, 8));
    ASSERT_TRUE(colour.Create(4, 3, 24));
    // Memory row 2 of the destination takes memory row trunc(2 x 2) = 4.
    grey.Row(4)[0] = 90;
    EXPECT_EQ(colour.ApplyStretchProc(ResizeNearest8To24Proc, &grey, nullptr, nullptr, 0, 0), 1);
    EXPECT_EQ(colour.Row(2)[2], 90);
    EXPECT_EQ(colour.Row(1)[2], 0);

    ASSERT_TRUE(words.CreateMemory(3, 2, 16));
    const uint16_t sample = 1020;
    std::memcpy(words.PictureRow(1) + 2 * 2, &sample, 2);
    ASSERT_TRUE(thumb.Create(3, 2, 24));
    EXPECT_EQ(thumb.ApplyBlitProc(Gray10ToRgbProc, &words, nullptr, 0, 0, 0, 0), 1);
    EXPECT_EQ(thumb.PictureRow(1)[2 * 3 + 1], 255);
    EXPECT_EQ(thumb.PictureRow(0)[0], 0);
}

}  // namespace

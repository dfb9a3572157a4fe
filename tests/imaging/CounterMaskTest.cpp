#include <gtest/gtest.h>

#include <vector>

#include "imaging/CounterMask.h"
#include "tests/support/RawImage.h"

namespace {

// Runs a mask procedure over the whole frame, as the counter does, into a
// mark buffer with room after the frame's marks.
template <class Record>
int Mark(BLITPROC proc, CRawImage& frame, std::vector<uint32_t>& marks, const Record& record, RECT block,
         int x = 0, int row = 0)
{
    const Record* pointer = &record;
    return int(proc(reinterpret_cast<uint8_t*>(marks.data()), frame.Data(), &block, x, row, 4,
                    uint16_t(frame.BytesPerPixel()), frame.width * 4, frame.stride, reinterpret_cast<intptr_t>(&pointer), 0));
}

template <class Record>
int MarkAll(BLITPROC proc, CRawImage& frame, std::vector<uint32_t>& marks, const Record& record)
{
    marks.assign(size_t(frame.width) * size_t(frame.height) + 8, 1);
    return Mark(proc, frame, marks, record, {0, 0, frame.width, frame.height});
}

uint32_t MarkAt(const std::vector<uint32_t>& marks, const CRawImage& frame, int x, int y)
{
    return marks[size_t(y) * size_t(frame.width) + size_t(x)];
}

// A dark pixel at (11, 11) with its four diagonal neighbours at distance 10.
CRawImage ContrastFrame(int bits, int centre, int around)
{
    CRawImage frame = CRawImage::Filled(23, 23, bits, 0);
    std::memset(frame.Pixel(11, 11), centre, size_t(bits / 8));
    for (int y : {1, 21})
        for (int x : {1, 21})
            std::memset(frame.Pixel(x, y), around, size_t(bits / 8));
    return frame;
}

TEST(CounterMask, ContrastSelectsPixelsDarkerThanTheirDiagonals)
{
    for (BLITPROC proc : {MarkContrast8Proc, MarkContrast24Proc}) {
        const int bits = proc == MarkContrast8Proc ? 8 : 24;
        CRawImage frame = ContrastFrame(bits, 40, 100);
        std::vector<uint32_t> marks;
        EXPECT_EQ(MarkAll(proc, frame, marks, MARKCONTRASTPARAM{10, 59}), 1);
        EXPECT_EQ(MarkAt(marks, frame, 11, 11), MARK_HIT) << bits;
        MarkAll(proc, frame, marks, MARKCONTRASTPARAM{10, 60});
        EXPECT_EQ(MarkAt(marks, frame, 11, 11), MARK_MISS) << bits;
    }
    // Only the first byte, blue, of a 24-bit pixel counts.
    CRawImage frame = ContrastFrame(24, 40, 100);
    frame.Pixel(11, 11)[2] = 255;
    std::vector<uint32_t> marks;
    MarkAll(MarkContrast24Proc, frame, marks, MARKCONTRASTPARAM{10, 59});
    EXPECT_EQ(MarkAt(marks, frame, 11, 11), MARK_HIT);
}

TEST(CounterMask, ContrastUsesOnlyNeighboursInsideTheBlockPastItsFirstRowAndColumn)
{
    // Pixel (5, 11): its left neighbours (column -5) are outside; the right
    // ones at column 15, rows 1 and 21, hold 90 and 30: mean 60.
    CRawImage frame = CRawImage::Filled(23, 23, 8, 0);
    frame.Pixel(5, 11)[0] = 10;
    frame.Pixel(15, 1)[0] = 90;
    frame.Pixel(15, 21)[0] = 30;
    std::vector<uint32_t> marks;
    MarkAll(MarkContrast8Proc, frame, marks, MARKCONTRASTPARAM{10, 49});
    EXPECT_EQ(MarkAt(marks, frame, 5, 11), MARK_HIT);
    MarkAll(MarkContrast8Proc, frame, marks, MARKCONTRASTPARAM{10, 50});
    EXPECT_EQ(MarkAt(marks, frame, 5, 11), MARK_MISS);
    // Pixel (10, 10): row 0 and column 0 do not count as neighbours; the one
    // at (20, 20) alone makes the mean.
    frame.Pixel(0, 0)[0] = 255;
    frame.Pixel(20, 20)[0] = 100;
    MarkAll(MarkContrast8Proc, frame, marks, MARKCONTRASTPARAM{10, 99});
    EXPECT_EQ(MarkAt(marks, frame, 10, 10), MARK_HIT);
    MarkAll(MarkContrast8Proc, frame, marks, MARKCONTRASTPARAM{10, 100});
    EXPECT_EQ(MarkAt(marks, frame, 10, 10), MARK_MISS);
}

// A block too small for any diagonal neighbour has no mean: every pixel is
// left unselected, even with a threshold that any mean would pass.
TEST(CounterMask, ContrastInASmallBlockMarksMisses)
{
    CRawImage frame = CRawImage::Filled(8, 6, 8, 50);
    std::vector<uint32_t> marks;
    EXPECT_EQ(MarkAll(MarkContrast8Proc, frame, marks, MARKCONTRASTPARAM{10, -1000}), 1);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(MarkAt(marks, frame, x, y), MARK_MISS) << x << "," << y;
    // A negative distance reaches nothing outside the block either.
    EXPECT_EQ(MarkAll(MarkContrast8Proc, frame, marks, MARKCONTRASTPARAM{-3, -1000}), 1);
}

TEST(CounterMask, MarksOfABlockRowFollowOneAnother)
{
    CRawImage frame = CRawImage::Filled(200, 100, 24, 0);
    std::vector<uint32_t> marks;
    MarkAll(MarkContrast24Proc, frame, marks, MARKCONTRASTPARAM{10, -1});
    for (int r : {0, 37, 99})
        for (int c : {0, 199}) {
            const uint32_t m = marks[size_t(200 * r + c)];
            EXPECT_TRUE(m == MARK_HIT || m == MARK_MISS) << r << "," << c;
        }
    EXPECT_EQ(marks[size_t(200 * 100)], 1u);  // nothing written past the frame's marks
    // A 3 x 2 block placed at (1, 2) starts at mark 1 + 3 x 2 = 7 and its
    // rows lie 3 marks apart.
    std::vector<uint32_t> small(16, 1);
    const MARKBANDPARAM band{0, 1};
    Mark(MarkGrayBandProc, frame, small, band, {0, 0, 3, 2}, 1, 2);  // frame is 24-bit, grey level = blue
    EXPECT_EQ(std::vector<uint32_t>(small.begin() + 6, small.begin() + 14),
              std::vector<uint32_t>({1, MARK_HIT, MARK_HIT, MARK_HIT, MARK_HIT, MARK_HIT, MARK_HIT, 1}));
}

TEST(CounterMask, GrayBandSelectsLevelsWithinTheTolerance)
{
    CRawImage frame(256, 1, 8);
    for (int x = 0; x < 256; ++x)
        frame.Pixel(x, 0)[0] = uint8_t(x);
    std::vector<uint32_t> marks;
    EXPECT_EQ(MarkAll(MarkGrayBandProc, frame, marks, MARKBANDPARAM{100, 5}), 1);
    for (int x = 0; x < 256; ++x)
        EXPECT_EQ(MarkAt(marks, frame, x, 0), x >= 96 && x <= 104 ? MARK_HIT : MARK_MISS) << x;
}

TEST(CounterMask, ColourDistance)
{
    EXPECT_EQ(ColorDistance(10, 200, 30, 10, 200, 30), 0.0);
    EXPECT_NEAR(ColorDistance(50, 50, 50, 60, 60, 60), 5.0, 0.001);
    EXPECT_NEAR(ColorDistance(60, 60, 60, 50, 50, 50), 5.0, 0.001);
    // Pure red against black: chroma and half the luminance.
    const double h = 0.573576 * 255, l = 0.819152 * 255, y = 0.5 * 0.3 * 255;
    EXPECT_DOUBLE_EQ(ColorDistance(0, 0, 0, 255, 0, 0), std::sqrt(h * h + l * l + y * y));

    // Pixels are blue, green, red; the limit must exceed the distance.
    CRawImage frame(3, 1, 24);
    std::memset(frame.Pixel(0, 0), 50, 3);
    std::memset(frame.Pixel(1, 0), 60, 3);
    frame.Pixel(2, 0)[2] = 255;
    std::vector<uint32_t> marks;
    EXPECT_EQ(MarkAll(MarkColorDistanceProc, frame, marks, MARKCOLORPARAM{60, 60, 60, 6}), 1);
    EXPECT_EQ(MarkAt(marks, frame, 0, 0), MARK_HIT);
    EXPECT_EQ(MarkAt(marks, frame, 1, 0), MARK_HIT);
    EXPECT_EQ(MarkAt(marks, frame, 2, 0), MARK_MISS);
    MarkAll(MarkColorDistanceProc, frame, marks, MARKCOLORPARAM{60, 60, 60, 5});
    EXPECT_EQ(MarkAt(marks, frame, 0, 0), MARK_MISS);
    MarkAll(MarkColorDistanceProc, frame, marks, MARKCOLORPARAM{255, 0, 0, 1});
    EXPECT_EQ(MarkAt(marks, frame, 2, 0), MARK_HIT);
}

TEST(CounterMask, MissingRecordWritesNothing)
{
    CRawImage frame(4, 4, 8);
    std::vector<uint32_t> marks(16, 1);
    RECT block{0, 0, 4, 4};
    for (BLITPROC proc : {MarkContrast8Proc, MarkContrast24Proc, MarkGrayBandProc, MarkColorDistanceProc}) {
        uint8_t* out = reinterpret_cast<uint8_t*>(marks.data());
        EXPECT_EQ(proc(out, frame.Data(), &block, 0, 0, 4, 1, 16, frame.stride, 0, 0), 0);
        const void* none = nullptr;
        EXPECT_EQ(proc(out, frame.Data(), &block, 0, 0, 4, 1, 16, frame.stride, reinterpret_cast<intptr_t>(&none),
                       0),
                  0);
    }
    EXPECT_EQ(marks, std::vector<uint32_t>(16, 1));
}

}  // namespace

// The rules of a capture start and of frame receipt that need no camera:
// frame size and rings, converter-box modes, histogram limits, the
// heartbeat, the defect list and its filter, the camera-data histogram.
#include "view/CaptureRules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct RINGCASE {
    int32_t width, height, subSample;
    bool doubleWidth;
    int64_t expectWidth, expectHeight;
    int32_t workers, slotCount;
};

TEST(CaptureRules, FrameSizeAndRingGeometry)
{
    const RINGCASE cases[] = {
        {3840, 2604, 0, false, 3840, 2604, 6, 18},   // 9,999,360 pixels
        {3842, 2604, 0, false, 3842, 2604, 1, 3},    // 10,004,568 pixels
        {4000, 2500, 0, false, 4000, 2500, 6, 18},   // exactly 10,000,000
        {2048, 1536, 19, false, 256, 192, 6, 18},
        {2048, 1536, 4, false, 2048, 1536, 6, 18},
        {2048, 1536, 1, false, 1024, 768, 6, 18},
        {2048, 1536, 18, false, 512, 384, 6, 18},
        {2000, 3000, 0, true, 4000, 3000, 1, 3},     // kind-24 HDR frame
        {65535, 65535, 0, false, 65535, 65535, 1, 3},  // beyond 32 bits: no wrap
    };
    for (const RINGCASE& c : cases) {
        const CAPTURESIZE size = CaptureFrameSize(c.width, c.height, c.subSample, c.doubleWidth);
        EXPECT_EQ(size.Width, c.expectWidth) << c.width << "x" << c.height << " " << c.subSample;
        EXPECT_EQ(size.Height, c.expectHeight) << c.width << "x" << c.height << " " << c.subSample;
        const RINGGEOMETRY ring = ChooseRingGeometry(size);
        EXPECT_EQ(ring.Workers, c.workers) << c.width << "x" << c.height;
        EXPECT_EQ(ring.Slots, c.slotCount) << c.width << "x" << c.height;
        EXPECT_EQ(ring.Slots, 3 * ring.Workers);
    }
}

TEST(CaptureRules, UnusableSizesAreRefused)
{
    EXPECT_TRUE(CaptureSizeUsable({1, 1}));
    EXPECT_TRUE(CaptureSizeUsable({16384, 16384}));   // 2^28 exactly
    EXPECT_FALSE(CaptureSizeUsable({16384, 16385}));
    EXPECT_FALSE(CaptureSizeUsable({0, 480}));
    EXPECT_FALSE(CaptureSizeUsable({640, 0}));
    EXPECT_FALSE(CaptureSizeUsable({-640, -480}));
    EXPECT_FALSE(CaptureSizeUsable(CaptureFrameSize(65535, 65535, 0, false)));
    EXPECT_FALSE(CaptureSizeUsable(CaptureFrameSize(7, 7, 3, false)));  // 7 / 8 = 0
}

TEST(CaptureRules, ConverterBoxModes)
{
    struct ROW {
        int32_t w, h, index;
        bool listed;
        int32_t standard, rate;
    };
    const ROW rows[] = {
        {640, 480, 0, true, 0, 1}, {640, 470, 1, true, 0, 1}, {720, 480, 2, true, 0, 0},
        {720, 470, 3, true, 0, 0}, {720, 576, 4, true, 1, 0}, {720, 560, 5, true, 1, 0},
        {768, 576, 6, true, 1, 1}, {768, 560, 7, true, 1, 1}, {800, 600, 0, false, 0, 0},
        {480, 640, 0, false, 0, 0},
    };
    for (const ROW& r : rows) {
        const CONVERTERMODE mode = ConverterBoxMode(r.w, r.h);
        EXPECT_EQ(mode.Index, r.index) << r.w << "x" << r.h;
        EXPECT_EQ(mode.Listed, r.listed) << r.w << "x" << r.h;
        if (r.listed) {
            EXPECT_EQ(mode.VideoStandard, r.standard) << r.w << "x" << r.h;
            EXPECT_EQ(mode.SamplingRate, r.rate) << r.w << "x" << r.h;
        }
    }
}

TEST(CaptureRules, HistogramSettingsFollowTheTable)
{
    int32_t max = 300, level = 300;
    ClampHistogramSettings(256, max, level);
    EXPECT_EQ(max, 256);
    EXPECT_EQ(level, 255);
    max = 256;
    level = 255;
    ClampHistogramSettings(256, max, level);
    EXPECT_EQ(max, 256);
    EXPECT_EQ(level, 255);
    max = 200;
    level = 100;
    ClampHistogramSettings(4096, max, level);
    EXPECT_EQ(max, 200);
    EXPECT_EQ(level, 100);
}

TEST(CaptureRules, HeartbeatIsStaleAfter500MsAlsoAcrossTheWrap)
{
    EXPECT_FALSE(HeartbeatIsStale(10500, 10000));
    EXPECT_TRUE(HeartbeatIsStale(10501, 10000));
    EXPECT_FALSE(HeartbeatIsStale(200, 0xFFFFFFFFu - 299));  // 500 ms across 2^32
    EXPECT_TRUE(HeartbeatIsStale(201, 0xFFFFFFFFu - 299));
    EXPECT_FALSE(HeartbeatIsStale(5, 5));
}

TEST(CaptureRules, DisplayRateHoldsForTwoFrameIntervalsAndAtLeastTwoSeconds)
{
    struct {
        double Measured;
        uint32_t SinceDrawn;
        double Shown;
    } cases[] = {
        {29.97, 0, 29.97},   {29.97, 2000, 29.97}, {29.97, 2001, 0.0},     // two seconds
        {0.25, 7999, 0.25},  {0.25, 8000, 0.25},   {0.25, 8001, 0.0},      // two frames of 4 s
        {2500.0, 1500, 2500.0}, {2500.0, 0xFFFFFFFFu, 0.0}, {0.0, 0, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownDisplayRate(c.Measured, c.SinceDrawn), c.Shown) << c.Measured << " after " << c.SinceDrawn;
}

// ---- defect list ----------------------------------------------------------------

std::string Pairs(std::initializer_list<std::pair<int32_t, int32_t>> pairs)
{
    std::string bytes;
    for (const auto& [x, y] : pairs) {
        for (int32_t v : {x, y})
            for (int i = 0; i < 4; ++i)
                bytes.push_back(char(uint32_t(v) >> (8 * i)));
    }
    return bytes;
}

TEST(CaptureRules, DefectListFileIsPairsOfLittleEndianIntegers)
{
    std::vector<POINT> list = {{9, 9}};
    std::string bytes = Pairs({{1, 2}, {-3, 0x01020304}}) + std::string("\x05\x06\x07", 3);
    ASSERT_TRUE(ParseDefectList(bytes, 4, list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].x, 1);
    EXPECT_EQ(list[0].y, 2);
    EXPECT_EQ(list[1].x, -3);
    EXPECT_EQ(list[1].y, 0x01020304);
    // More pairs than the frame has pixels: refused, the list kept.
    EXPECT_FALSE(ParseDefectList(Pairs({{0, 0}, {1, 1}, {2, 2}}), 2, list));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_TRUE(ParseDefectList(std::string(), 2, list));
    EXPECT_TRUE(list.empty());
}

// An 8-bit image w x h whose picture pixel (x, y from the top) is value.
CDibImage Plain(int32_t w, int32_t h, uint8_t value)
{
    CDibImage image;
    image.CreateMemory(w, h, 8);
    std::memset(image.m_pBits, value, image.ImageSize());
    return image;
}
uint8_t& At(CDibImage& image, int32_t x, int32_t y)
{
    return image.PictureRow(y)[x];
}

struct FILTERRUN {
    CDibImage flags;
    std::vector<uint32_t> work;
};

TEST(CaptureRules, ListFilterOnTheFullFrameCountsRowsFromTheBottom)
{
    // A 6 x 5 sensor; entry (1, 0) is the bottom row, picture row 4.
    CDibImage image = Plain(6, 5, 10);
    At(image, 1, 4) = 200;
    At(image, 0, 4) = 20;
    At(image, 2, 4) = 40;
    At(image, 1, 3) = 60;
    FILTERRUN run;
    const DEFECTLISTGEOMETRY full = {6, 5, 1, 0, 0, 0, 0};
    ASSERT_EQ(ApplyDefectListFilter(image, {{1, 0}}, full, run.flags, run.work), 1);
    EXPECT_EQ(At(image, 1, 4), (20 + 40 + 60) / 3);  // no pixel below the bottom row
}

TEST(CaptureRules, ListFilterSkipsListedNeighboursAndMirrors)
{
    CDibImage image = Plain(6, 5, 10);
    // Entries (2, 2) and (3, 2): picture row 2, columns 2 and 3, in a row of
    // distinct values; each takes its unlisted neighbours only.
    for (int32_t x = 0; x < 6; ++x)
        At(image, x, 2) = uint8_t(10 * (x + 1));
    FILTERRUN run;
    const DEFECTLISTGEOMETRY full = {6, 5, 1, 0, 0, 0, 0};
    ASSERT_EQ(ApplyDefectListFilter(image, {{2, 2}, {3, 2}}, full, run.flags, run.work), 1);
    EXPECT_EQ(At(image, 2, 2), (20 + 50 + 10 + 10) / 4);
    EXPECT_EQ(At(image, 3, 2), (20 + 50 + 10 + 10) / 4);

    // Mirrored in hardware both ways: (0, 0) is picture column 5, row 0.
    CDibImage mirrored = Plain(6, 5, 10);
    At(mirrored, 5, 0) = 255;
    const DEFECTLISTGEOMETRY both = {6, 5, 1, 1, 1, 0, 0};
    ASSERT_EQ(ApplyDefectListFilter(mirrored, {{0, 0}}, both, run.flags, run.work), 1);
    EXPECT_EQ(At(mirrored, 5, 0), 10);
}

TEST(CaptureRules, ListFilterMapsIntoPartialAndSubsampledFrames)
{
    // Sensor 16 x 12. A partial frame 4 x 3 from sensor column 8, row 6 (top).
    FILTERRUN run;
    CDibImage partial = Plain(4, 3, 10);
    // Sensor (9, y) with top row 7 -> y = 12 - 1 - 7 = 4: frame (1, 1).
    At(partial, 1, 1) = 250;
    const DEFECTLISTGEOMETRY roi = {16, 12, 1, 0, 0, 8, 6};
    // (0, 0) lies outside the frame and is skipped.
    ASSERT_EQ(ApplyDefectListFilter(partial, {{9, 4}, {0, 0}}, roi, run.flags, run.work), 1);
    EXPECT_EQ(At(partial, 1, 1), 10);

    // Subsampled by 4: sensor (13, 12 - 1 - 9) lands on (3, 2).
    CDibImage small = Plain(4, 3, 10);
    At(small, 3, 2) = 250;
    const DEFECTLISTGEOMETRY quarter = {16, 12, 4, 0, 0, 0, 0};
    ASSERT_EQ(ApplyDefectListFilter(small, {{13, 2}}, quarter, run.flags, run.work), 1);
    EXPECT_EQ(At(small, 3, 2), 10);
    EXPECT_EQ(At(small, 0, 0), 10);
}

TEST(CaptureRules, ListFilterOnSixteenBitsAndRefusals)
{
    CDibImage image;
    image.CreateMemory(3, 3, 16);
    auto pixel = [&](int32_t x, int32_t y) -> uint16_t& {
        return reinterpret_cast<uint16_t*>(image.PictureRow(y))[x];
    };
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            pixel(x, y) = 1000;
    pixel(1, 1) = 60000;
    pixel(0, 1) = 3000;
    FILTERRUN run;
    const DEFECTLISTGEOMETRY full = {3, 3, 1, 0, 0, 0, 0};
    ASSERT_EQ(ApplyDefectListFilter(image, {{1, 1}}, full, run.flags, run.work), 1);
    EXPECT_EQ(pixel(1, 1), (3000 + 1000 + 1000 + 1000) / 4);

    // Every pixel listed: nothing to take from, nothing changes.
    CDibImage one = Plain(1, 1, 77);
    ASSERT_EQ(ApplyDefectListFilter(one, {{0, 0}}, {1, 1, 1, 0, 0, 0, 0}, run.flags, run.work), 1);
    EXPECT_EQ(At(one, 0, 0), 77);

    CDibImage colour;
    colour.CreateMemory(3, 3, 24);
    EXPECT_EQ(ApplyDefectListFilter(colour, {{1, 1}}, full, run.flags, run.work), 0);
    CDibImage empty;
    EXPECT_EQ(ApplyDefectListFilter(empty, {{1, 1}}, full, run.flags, run.work), 0);
}

// ---- histogram -------------------------------------------------------------------

TEST(CaptureRules, HistogramShiftsMasksAndClampsItsArea)
{
    // One row of two 16-bit samples, stride 4.
    const uint16_t samples[2] = {0xFFF5, 0x0123};
    const auto* pixels = reinterpret_cast<const uint8_t*>(samples);
    std::vector<int32_t> table(16384);
    const int32_t whole[4] = {0, 0, 2, 1};
    struct SHIFTCASE {
        int32_t bits, rightAligned, first, second;
    };
    const SHIFTCASE cases[] = {
        {12, 1, 0xFF5, 0x123}, {12, 0, 0xFFF, 0x012}, {13, 1, 0x1FF5, 0x123},
        {13, 0, 0x1FFE, 0x024}, {14, 1, 0x3FF5, 0x123}, {14, 0, 0x3FFD, 0x048},
    };
    for (const SHIFTCASE& c : cases) {
        ASSERT_TRUE(CountHistogram(pixels, c.bits, 2, 1, 4, c.rightAligned, whole, table.data(), 16384));
        EXPECT_EQ(table[c.first], 1) << c.bits << " " << c.rightAligned;
        EXPECT_EQ(table[c.second], 1) << c.bits << " " << c.rightAligned;
    }
    // 16 bits into a 4096-entry table: the sample beyond it is skipped.
    ASSERT_TRUE(CountHistogram(pixels, 16, 2, 1, 4, 1, whole, table.data(), 4096));
    EXPECT_EQ(table[0x123], 1);
    int32_t first = 0, last = 0;
    HistogramRange(table.data(), 4096, first, last);
    EXPECT_EQ(first, 0x123);
    EXPECT_EQ(last, 0x123);

    // 8 bits, an area reaching past the image and given in reverse.
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};  // 4 x 2, stride 4
    const int32_t wide[4] = {9, 5, -3, 1};
    ASSERT_TRUE(CountHistogram(bytes, 8, 4, 2, 4, 1, wide, table.data(), 256));
    for (int32_t v = 5; v <= 8; ++v)
        EXPECT_EQ(table[v], 1) << v;  // memory row 1 only
    EXPECT_EQ(table[1], 0);
    // A stride that does not fit the depth counts nothing.
    EXPECT_FALSE(CountHistogram(bytes, 16, 4, 2, 4, 1, wide, table.data(), 256));
    HistogramRange(table.data(), 256, first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
}

}  // namespace

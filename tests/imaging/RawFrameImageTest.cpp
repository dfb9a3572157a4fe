// The raw-frame operations called as the program calls them: through
// CDibImage::ApplyOperation, with the image as destination and a second
// image as source.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "imaging/DefectCorrect.h"
#include "imaging/Demosaic.h"
#include "imaging/DibImage.h"
#include "imaging/ReduceTo8.h"

namespace {

// A flat frame stays flat through any demosaic that averages neighbours, so 80 is expected in each
// channel whatever the colour pattern. That lets the test check the path through ApplyOperation
// without depending on the pattern.
TEST(RawFrameImage, RawColourFrameBecomesAPicture)
{
    CDibImage raw, colour;
    ASSERT_TRUE(raw.CreateMemory(40, 12, 8));
    ASSERT_TRUE(colour.Create(40, 12, 24));
    // Rows are filled through Row, so the test needs no knowledge of the image's stride or row
    // order.
    for (int32_t y = 0; y < 12; ++y)
        std::memset(raw.Row(y), 80, 40);
    IMGBAYERPARAM b;
    b.method = DEMOSAIC_VEC256;
    // The loop below checks the outermost rows and columns too, where a pixel lacks neighbours on
    // one side.
    b.fillBorder = 1;
    ASSERT_EQ(colour.ApplyOperation(ImgDemosaic, &raw, reinterpret_cast<IMGPARAM*>(&b)), IMG_OK);
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 40 * 3; ++x)
            ASSERT_EQ(colour.Row(y)[x], 80) << x / 3 << "," << y;
}

// The ramp peaks at 4 * (32 + 30) = 248, well inside 10 bits, so each sample reduces to x + 10 * y
// without loss.
TEST(RawFrameImage, SixteenBitFrameWithTheDefaultsAndMirrored)
{
    CDibImage data, display;
    ASSERT_TRUE(data.CreateMemory(33, 4, 16));
    ASSERT_TRUE(display.Create(33, 4, 8));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 33; ++x)
            reinterpret_cast<uint16_t*>(data.Row(y))[x] = uint16_t(4 * (x + 10 * y));
    // No block: the defaults, 10 data bits right-aligned.
    ASSERT_EQ(display.ApplyOperation(ImgReduceTo8, &data), IMG_OK);
    // The sample is 4 * (5 + 20) = 100, and 100 >> 2 = 25.
    EXPECT_EQ(display.Row(2)[5], 25);
    IMGFLIPPARAM flip;
    flip.flipVertical = 1;
    // The mirror works in place on the destination, so no source is passed.
    ASSERT_EQ(display.ApplyOperation(ImgMirror, nullptr, reinterpret_cast<IMGPARAM*>(&flip)), IMG_OK);
    // Of four rows, row 2 moves to row 4 - 1 - 2 = 1, which held 15 in this column before.
    EXPECT_EQ(display.Row(1)[5], 25);
}

}  // namespace

namespace {

// Capture workers convert frames at the same time, each with its own images
// and blocks: the results equal those of one thread.
TEST(RawFrameConcurrency, WorkersWithTheirOwnFramesAndBlocks)
{
    struct Work {
        std::vector<uint8_t> raw, colour;
        IMGCORRPARAM defects;
        int32_t seed = 0;
    };
    constexpr int32_t kWidth = 96, kHeight = 40;
    auto run = [&](Work& w) {
        // The frame depends on the seed alone, so equal seeds give both runs the same input. The
        // top byte is taken because the low bits of such a generator repeat after short periods.
        uint32_t state = uint32_t(w.seed) * 2654435761u + 1;
        w.raw.resize(kWidth * kHeight);
        for (uint8_t& v : w.raw)
            v = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        w.colour.assign(kWidth * 3 * kHeight, 0);
        IMGDESC raw{IMGDESC_SIZE, kWidth, kHeight, kWidth, 8, w.raw.data(), {0, 0, kWidth, kHeight}};
        IMGDESC colour{IMGDESC_SIZE, kWidth, kHeight, kWidth * 3, 24, w.colour.data(), {0, 0, kWidth, kHeight}};
        w.defects.listMode = 1;
        w.defects.threshold = 90;
        IMGBAYERPARAM b;
        b.method = DEMOSAIC_VEC256;
        b.fillBorder = 1;
        // The correction writes back into raw, so each round starts from the frame the previous
        // one left. Repeating also gives the workers time to overlap.
        for (int k = 0; k < 20; ++k) {
            ImgCorrectDefects(&raw, &raw, reinterpret_cast<IMGPARAM*>(&w.defects), nullptr, 0);
            ImgDemosaic(&colour, &raw, reinterpret_cast<IMGPARAM*>(&b), nullptr, 0);
        }
    };
    // The runs in alone finish on this thread before a worker starts, which makes them the
    // reference.
    std::vector<Work> alone(4), together(4);
    for (int32_t i = 0; i < 4; ++i) {
        alone[size_t(i)].seed = together[size_t(i)].seed = i;
        run(alone[size_t(i)]);
    }
    std::vector<std::thread> threads;
    // The references stay valid because together is not resized and the threads are joined before
    // it goes out of scope.
    for (Work& w : together)
        threads.emplace_back([&run, &w] { run(w); });
    for (std::thread& t : threads)
        t.join();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(together[i].colour, alone[i].colour);
        EXPECT_EQ(together[i].defects.count, alone[i].defects.count);
        EXPECT_EQ(together[i].defects.defects.size(), alone[i].defects.defects.size());
    }
}

}  // namespace

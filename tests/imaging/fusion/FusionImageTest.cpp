/*
 * Drives CFusionImage through its public calls and checks the bytes it returns as well as the
 * planes and engines behind them. SetSize fixes the frame and its padded planes, AddImage turns
 * pixels into three colour planes for the engines, and GetResult writes the fused pixels into the
 * caller's buffer. Reset drops the images but keeps sizes and planes, so a previous result can be
 * added as the first image of the next round. Comparisons with a source image allow a few levels,
 * because the colour conversion loses some precision. The last test replays the cycle on two
 * threads.
 */
#include "imaging/fusion/FusionImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FusionTestUtil.h"
#include "imaging/DibImage.h"
#include "imaging/fusion/FusionCDWT.h"
#include "imaging/fusion/FusionDWT.h"
#include "imaging/fusion/FusionLaplace.h"
#include "tests/support/Await.h"

using FusionTest::Image;
using FusionTest::TextureImage;

namespace {

// Largest difference of the colour bytes of two images.
int32_t MaxByteDifference(const Image& a, const Image& b)
{
    // The loops run over the size of a, so b must be at least as large. The fourth byte of 32-bit
    // pixels is left out, since fusion does not carry it.
    int32_t worst = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x)
            for (int32_t c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int32_t(a.Pixel(x, y)[c]) - int32_t(b.Pixel(x, y)[c])));
    return worst;
}

// Runs one whole fusion: size, images in list order, result. The list must not be empty, because
// its first image sets the size and pixel format under which the others are read. The checks are
// EXPECT, as ASSERT returns without a value and would not compile in a function that returns an
// image.
Image Fused(FUSIONMETHOD method, std::initializer_list<const Image*> images)
{
    const Image& first = **images.begin();
    CFusionImage fusion(method);
    EXPECT_TRUE(fusion.SetSize(first.width, first.height));
    for (const Image* image : images)
        EXPECT_EQ(fusion.AddImage(first.pixelBytes * 8, image->bytes.data()), 0);
    Image out(first.width, first.height, first.pixelBytes);
    fusion.GetResult(first.pixelBytes * 8, out.bytes.data());
    return out;
}

Image GreyImage(int32_t width, int32_t height, uint8_t level)
{
    Image image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            std::memset(image.Pixel(x, y), level, 3);
    return image;
}

// Tests that loop over this table use one tolerance for all three engines, so a bound has to suit
// the least exact of them.
const FUSIONMETHOD Methods[] = {FUSIONMETHOD_LAPLACE, FUSIONMETHOD_DWT, FUSIONMETHOD_CDWT};

}  // namespace

TEST(FusionImageTest, PaddedSizes)
{
    struct Case {
        int32_t width, height, paddedWidth, paddedHeight;
    };
    // Each side grows on its own to the next power of two, and to 2 at least: 1280 becomes 2048,
    // 1024 stays, 17 becomes 32 and 0 becomes 2. The size as given must still be reported, even
    // when it is 0.
    const Case cases[] = {{1280, 1024, 2048, 1024}, {1, 1, 2, 2}, {16, 17, 16, 32}, {0, 3, 2, 4}, {640, 480, 1024, 512}};
    for (const Case& c : cases) {
        CFusionImage fusion;
        ASSERT_TRUE(fusion.SetSize(c.width, c.height));
        EXPECT_EQ(fusion.GetWidth(), c.width);
        EXPECT_EQ(fusion.GetHeight(), c.height);
        EXPECT_EQ(fusion.GetPaddedWidth(), c.paddedWidth);
        EXPECT_EQ(fusion.GetPaddedHeight(), c.paddedHeight);
        for (const auto& plane : fusion.GetContainer().m_Planes) {
            EXPECT_EQ(plane.Width(), c.paddedWidth);
            EXPECT_EQ(plane.Height(), c.paddedHeight);
        }
    }
}

TEST(FusionImageTest, MethodsBuildTheirEngines)
{
    CFusionImage laplace;
    EXPECT_EQ(laplace.GetMethod(), FUSIONMETHOD_LAPLACE);
    const auto& engines = laplace.GetContainer().m_Engines;
    for (const auto& engine : engines) {
        // Asserted first, because the lines below dereference the pointer.
        ASSERT_TRUE(engine);
        EXPECT_TRUE(dynamic_cast<FUSION::CFusionLaplace*>(engine.get()));
        EXPECT_EQ(engine->GetState(), FUSION::FUSION_STATE_READY);
    }
    // The temporary fusion object lives until the end of the full statement, so the raw engine
    // pointer is still valid inside the cast.
    EXPECT_TRUE(dynamic_cast<FUSION::CFusionDWT*>(CFusionImage(FUSIONMETHOD_DWT).GetContainer().m_Engines[1].get()));
    EXPECT_TRUE(dynamic_cast<FUSION::CFusionCDWT*>(CFusionImage(FUSIONMETHOD_CDWT).GetContainer().m_Engines[2].get()));

    // An unknown method has no engines and fuses nothing.
    CFusionImage unknown(static_cast<FUSIONMETHOD>(9));
    // The size is set first, so that the refusal below comes from the missing engines and not from
    // a missing size.
    unknown.SetSize(4, 4);
    Image image(4, 4);
    EXPECT_EQ(unknown.AddImage(24, image.bytes.data()), FUSION::FUSION_FAILED);
}

TEST(FusionImageTest, OneImageComesBackWithinAFewLevels)
{
    // The sizes cover both kinds of padding. At 37 x 21 the planes grow to 64 x 32 and a 24-bit
    // row of 111 bytes is filled up to 112; 64 x 64 needs neither, and 5 x 130 grows to 8 x 256.
    for (FUSIONMETHOD method : Methods)
        for (int32_t bytes : {3, 4})
            for (auto [width, height] : {std::pair{37, 21}, std::pair{64, 64}, std::pair{5, 130}, std::pair{1, 1}}) {
                const Image image = TextureImage(width, height, bytes);
                const Image out = Fused(method, {&image});
                EXPECT_LE(MaxByteDifference(out, image), 3)
                    << method << " " << bytes * 8 << " bits " << width << "x" << height;
            }
}

TEST(FusionImageTest, FusesThePixelsOfInMemoryImages)
{
    // The row lengths of 24- and 32-bit images are the image class's strides.
    for (int32_t bitCount : {24, 32}) {
        const Image texture = TextureImage(37, 21, bitCount / 8);
        CDibImage source, result;
        ASSERT_TRUE(source.CreateMemory(37, 21, bitCount));
        ASSERT_TRUE(result.CreateMemory(37, 21, bitCount));
        // Whole rows are copied below, so the strides have to agree first: 112 bytes at 24 bits
        // and 148 at 32 bits. With a shorter destination row the copy would run past its end.
        ASSERT_EQ(source.m_Stride, texture.stride);
        for (int32_t y = 0; y < 21; ++y)
            std::memcpy(source.Row(y), texture.Pixel(0, y), size_t(texture.stride));
        CFusionImage fusion;
        fusion.SetSize(source.m_Width, source.m_Height);
        EXPECT_EQ(fusion.AddImage(bitCount, source.m_pBits), 0);
        fusion.GetResult(bitCount, result.m_pBits);
        Image out(37, 21, bitCount / 8);
        // Reading back through Row uses the same row order as the filling did, so the comparison
        // does not depend on how the rows lie in memory.
        for (int32_t y = 0; y < 21; ++y)
            std::memcpy(out.Pixel(0, y), result.Row(y), size_t(out.stride));
        EXPECT_LE(MaxByteDifference(out, texture), 3) << bitCount;
    }
}

TEST(FusionImageTest, ThirtyTwoBitBuffersNeitherReadNorWriteTheFourthByte)
{
    Image a = TextureImage(20, 10, 4);
    Image b = a;
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x) {
            // The two images differ in the fourth byte alone, at its two extremes, so that any use
            // of it would show in the planes.
            a.Pixel(x, y)[3] = 0;
            b.Pixel(x, y)[3] = 255;
        }
    CFusionImage fusion;
    fusion.SetSize(20, 10);
    fusion.AddImage(32, a.bytes.data());
    // A copy is needed, because adding the second image overwrites this plane.
    const FUSION::CPlane fromA = fusion.GetContainer().m_Planes[0].Copy();
    fusion.Reset();
    fusion.AddImage(32, b.bytes.data());
    EXPECT_TRUE(FusionTest::SameSamples(fromA, fusion.GetContainer().m_Planes[0]));

    Image out(20, 10, 4);
    // The pattern is neither 0 nor 255, so a cleared, opaque or copied fourth byte would be
    // noticed.
    std::fill(out.bytes.begin(), out.bytes.end(), uint8_t(0x5A));
    fusion.GetResult(32, out.bytes.data());
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 20; ++x)
            ASSERT_EQ(out.Pixel(x, y)[3], 0x5A);
}

TEST(FusionImageTest, SaturatedColoursAreClampedNotWrapped)
{
    // The corners of the colour cube: their reconstruction can overshoot.
    Image image(8, 1);
    // Bit c of i switches channel c: i = 5 gives the bytes 255, 0, 255, and the eight pixels cover
    // each combination once.
    for (int32_t i = 0; i < 8; ++i)
        for (int32_t c = 0; c < 3; ++c)
            image.Pixel(i, 0)[c] = (i >> c) & 1 ? 255 : 0;
    const Image out = Fused(FUSIONMETHOD_LAPLACE, {&image});
    // A wrapped byte would miss by almost the full range, 256 turning into 0 where 255 belongs, so
    // a bound of 3 tells clamping from wrapping.
    EXPECT_LE(MaxByteDifference(out, image), 3);
}

TEST(FusionImageTest, ColourTransformsKeepEveryByteInItsPlace)
{
    // A blue first byte takes the weight 0.256788 in the luma.
    Image image(2, 2);
    for (int32_t i = 0; i < 4; ++i)
        image.bytes[i % 2 * 3 + i / 2 * image.stride] = 0;
    // With one byte set, each plane holds that byte's weight times 200 plus the plane's offset:
    // 51.36 + 16 = 67.36 in the first, 98.36 in the second and 215.84 in the third. Swapped
    // channels would give other numbers.
    image.Pixel(0, 0)[0] = 200;
    CFusionImage fusion;
    fusion.SetSize(2, 2);
    fusion.AddImage(24, image.bytes.data());
    const auto& planes = fusion.GetContainer().m_Planes;
    EXPECT_FLOAT_EQ(planes[0].At(0, 0), float(0.256788 * 200 + 16));
    EXPECT_FLOAT_EQ(planes[1].At(0, 0), float(-0.148223 * 200 + 128));
    EXPECT_FLOAT_EQ(planes[2].At(0, 0), float(0.439216 * 200 + 128));
    // The opposite pixel is black and holds the bare offset, so the 200 did not spill into another
    // row or column.
    EXPECT_FLOAT_EQ(planes[0].At(1, 1), 16.0f);
}

TEST(FusionImageTest, PaddingStartsAtZeroAndLaterHoldsTheLastResult)
{
    // 40 x 20 pads to 64 x 32: two pyramid levels.
    const Image a = TextureImage(40, 20);
    const Image b = FusionTest::Blur(a, 0, 40);
    CFusionImage fusion;
    fusion.SetSize(40, 20);
    fusion.AddImage(24, a.bytes.data());
    for (const auto& plane : fusion.GetContainer().m_Planes) {
        // The three samples are the start of the first padded column, the far corner and the start
        // of the first padded row.
        EXPECT_EQ(plane.At(40, 0), 0.0f);
        EXPECT_EQ(plane.At(63, 31), 0.0f);
        EXPECT_EQ(plane.At(0, 20), 0.0f);
    }
    fusion.AddImage(24, b.bytes.data());
    Image out(40, 20);
    fusion.GetResult(24, out.bytes.data());
    const FUSION::CPlane luma = fusion.GetContainer().m_Planes[0];
    // Column 50 and row 25 both lie outside the 40 x 20 image. A value here shows that the result
    // is built over the whole padded plane, not just over the visible part.
    const float padding = luma.At(50, 25);
    EXPECT_NE(padding, 0.0f);

    // Reset keeps the planes, their contents and the sizes; a new image
    // writes only its own region.
    fusion.Reset();
    EXPECT_EQ(fusion.GetWidth(), 40);
    EXPECT_EQ(fusion.GetContainer().m_Engines[0]->GetImageCount(), 0);
    EXPECT_EQ(fusion.GetContainer().m_Planes[0].At(50, 25), padding);
    fusion.AddImage(24, a.bytes.data());
    // The padding thus depends on earlier rounds and not on the new image alone.
    EXPECT_EQ(fusion.GetContainer().m_Planes[0].At(50, 25), padding);
}

TEST(FusionImageTest, MultiFocusOrderWeighsEachNewFrameOneHalf)
{
    // Constant images have no detail: each step fuses the previous result and
    // the new frame into their mean.
    // A power-of-two size, so that no padding makes edges.
    const Image frames[] = {GreyImage(64, 32, 100), GreyImage(64, 32, 200), GreyImage(64, 32, 50)};
    CFusionImage fusion;
    Image result = frames[0];
    fusion.SetSize(64, 32);
    fusion.AddImage(24, result.bytes.data());
    for (int32_t i = 1; i < 3; ++i) {
        // Each round adds a frame, reads the result, resets and adds the result back. The reading
        // must come before Reset, and the added result counts as one image in the next round,
        // however many frames it already holds.
        fusion.AddImage(24, frames[i].bytes.data());
        fusion.GetResult(24, result.bytes.data());
        fusion.Reset();
        fusion.AddImage(24, result.bytes.data());
    }
    // (100 + 200) / 2 = 150, then (150 + 50) / 2 = 100, not the mean 116.7.
    EXPECT_LE(MaxByteDifference(result, GreyImage(64, 32, 100)), 2);
}

TEST(FusionImageTest, RefusalsLeaveEverythingAsItWas)
{
    Image image = TextureImage(8, 8);
    const Image before = image;
    CFusionImage fusion;
    EXPECT_EQ(fusion.AddImage(24, image.bytes.data()), FUSION::FUSION_FAILED);  // no size yet
    fusion.SetSize(8, 8);
    EXPECT_EQ(fusion.AddImage(16, image.bytes.data()), FUSION::FUSION_FAILED);
    EXPECT_EQ(fusion.AddImage(24, nullptr), FUSION::FUSION_FAILED);
    // Refused calls must not reach the engines, or the next result would be averaged over too many
    // images.
    EXPECT_EQ(fusion.GetContainer().m_Engines[0]->GetImageCount(), 0);
    // The 8-bit call gets this very image as its target, so the comparison below shows that
    // nothing was written.
    fusion.GetResult(8, image.bytes.data());
    fusion.GetResult(24, nullptr);
    EXPECT_EQ(image.bytes, before.bytes);

    // Planes too large to have: no size, nothing fused.
    EXPECT_FALSE(fusion.SetSize(1 << 30, 1 << 30));
    EXPECT_EQ(fusion.GetWidth(), 0);
    EXPECT_TRUE(fusion.GetContainer().m_Planes[0].IsEmpty());
    EXPECT_EQ(fusion.AddImage(24, image.bytes.data()), FUSION::FUSION_FAILED);
}

TEST(FusionImageTest, SharpHalvesFuseIntoAnImageSharpEverywhere)
{
    // A focus pair: the left half sharp in one image, the right half in the
    // other, the rest strongly defocused.
    const int32_t width = 160, height = 96, half = width / 2;
    const Image scene = FusionTest::TintedTextureImage(width, height);
    // Blur changes just the columns it is given, so blurring from half to width leaves the left
    // half sharp. Radius 4 averages up to 9 x 9 pixels, twice.
    const Image leftSharp = FusionTest::Blur(scene, half, width, 4, 2);
    const Image rightSharp = FusionTest::Blur(scene, 0, half, 4, 2);
    for (FUSIONMETHOD method : Methods) {
        const Image out = Fused(method, {&leftSharp, &rightSharp});
        // Each half is measured on its own, as the input in focus changes sides: max picks the
        // sharp input and min the blurred one.
        for (auto [from, to] : {std::pair{0, half}, std::pair{half, width}}) {
            const double fused = FusionTest::Sharpness(out, from, to);
            const double a = FusionTest::Sharpness(leftSharp, from, to);
            const double b = FusionTest::Sharpness(rightSharp, from, to);
            // The colour transforms truncate (one image alone comes back 0.5 %
            // less sharp), the low band is averaged and coefficients across
            // the focus edge mix: the fused half keeps at least 97 % of the
            // sharper input's detail, and is far from the blurred one.
            EXPECT_GE(fused, 0.97 * std::max(a, b)) << "method " << method << " columns " << from;
            // Sharpness sums squares, so a factor of 20 means about 4.5 times the amplitude.
            EXPECT_GE(fused, 20.0 * std::min(a, b)) << "method " << method << " columns " << from;
        }
        // Nothing is sharper than the scene itself: no detail is made up.
        EXPECT_LT(FusionTest::Sharpness(out, 0, width), 1.05 * FusionTest::Sharpness(scene, 0, width));
    }
}

// The multi-focus tool's order: its worker thread sizes, resets and adds the
// previous result; the frame thread adds a frame and reads the result, each
// under the tool's lock, the state deciding whose turn it is. The outcome is
// that of the same calls on one thread.
TEST(FusionImageConcurrency, MultiFocusOrderAcrossTwoThreads)
{
    const int32_t width = 48, height = 40, frames = 4;
    const Image scene = TextureImage(width, height);
    std::vector<Image> series;
    // Even frames are blurred in the right half and odd frames in the left.
    for (int32_t i = 0; i < frames; ++i)
        series.push_back(FusionTest::Blur(scene, i % 2 ? 0 : width / 2, i % 2 ? width / 2 : width));

    // Adds the previous result as the first image of a round. Round 0 has to call SetSize, since a
    // new object without a size refuses images; later rounds call Reset, which keeps the size.
    auto workerStep = [&](CFusionImage& fusion, Image& result, int32_t i) {
        if (i == 0)
            fusion.SetSize(width, height);
        else
            fusion.Reset();
        EXPECT_EQ(fusion.AddImage(24, result.bytes.data()), 0);
    };
    // Writes the result into the image that the next workerStep adds, so the two steps must
    // alternate, the worker first.
    auto frameStep = [&](CFusionImage& fusion, Image& result, int32_t i) {
        EXPECT_EQ(fusion.AddImage(24, series[i].bytes.data()), 0);
        fusion.GetResult(24, result.bytes.data());
    };

    // The reference run has its own fusion object and image and shares just the frames, which are
    // not written after this point.
    Image expected = scene;
    {
        CFusionImage fusion;
        for (int32_t i = 0; i < frames; ++i) {
            workerStep(fusion, expected, i);
            frameStep(fusion, expected, i);
        }
    }

    std::mutex lock;
    std::condition_variable turn;
    bool workerTurn = true;
    CFusionImage fusion;
    Image result = scene;
    auto run = [&](bool worker) {
        for (int32_t i = 0; i < frames; ++i) {
            std::unique_lock<std::mutex> held(lock);
            // The predicate is tested under the lock before sleeping and after each wake-up, so a
            // turn handed over early is not missed and a spurious wake-up does no harm. False
            // means that the limit passed with the turn still elsewhere.
            if (!turn.wait_for(held, zmtest::AwaitLimit(), [&] { return workerTurn == worker; })) {
                ADD_FAILURE() << "waited " << zmtest::AwaitLimit().count() << " ms for the "
                              << (worker ? "worker's" : "frame thread's") << " turn " << i;
                // Giving up lets both joins finish: the other thread then waits no longer than its
                // own limit.
                return;
            }
            if (worker)
                workerStep(fusion, result, i);
            else
                frameStep(fusion, result, i);
            // The turn changes while the lock is still held, so the other thread sees the finished
            // step before it starts its own.
            workerTurn = !worker;
            turn.notify_all();
        }
    };
    std::thread worker(run, true);
    std::thread frameThread(run, false);
    // Both threads use this test's locals by reference, so they are joined before the results are
    // compared or destroyed.
    worker.join();
    frameThread.join();
    // There is no tolerance, because the same calls in the same order must give the same bytes.
    // The second check rules out that both runs match merely by leaving the scene unchanged.
    EXPECT_EQ(result.bytes, expected.bytes);
    EXPECT_NE(result.bytes, scene.bytes);
}

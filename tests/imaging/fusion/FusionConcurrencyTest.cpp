// The fusion engines on a band pool that other work shares: two series
// fused at once, a stop during a level, and the live pipeline's row bands on
// the same threads. Progress is received on the fusing thread only. Run
// under ThreadSanitizer by ./test.sh --tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "FusionTestUtil.h"
#include "imaging/BandPool.h"
#include "imaging/fusion/FusionImage.h"
#include "imaging/fusion/UserProgressCallback.h"
#include "tests/support/Watchdog.h"

using FusionTest::Image;

namespace {

constexpr int32_t Width = 300, Height = 220;

std::vector<Image> Series(uint32_t seed)
{
    const Image scene = FusionTest::TextureImage(Width, Height);
    std::vector<Image> series;
    for (int32_t i = 0; i < 3; ++i)
        series.push_back(FusionTest::Blur(scene, i * Width / 3 + int32_t(seed % 7), Width, 1, 1));
    return series;
}

Image FuseOnPool(CBandPool* pool, FUSIONMETHOD method, const std::vector<Image>& series)
{
    CFusionImage fusion(method);
    fusion.SetPool(pool);
    EXPECT_TRUE(fusion.SetSize(Width, Height));
    for (const Image& image : series)
        EXPECT_EQ(fusion.AddImage(24, image.bytes.data()), 0);
    Image out(Width, Height);
    fusion.GetResult(24, out.bytes.data());
    return out;
}

// Records the values it gets, on the thread that made it only, and stops at
// call stopAt (never with 0).
class CRecorder : public FUSION::CProgressCallback {
public:
    explicit CRecorder(int32_t stopAt) : m_StopAt(stopAt) {}
    bool Progress(int32_t value) override
    {
        EXPECT_EQ(std::this_thread::get_id(), m_Thread);
        m_Values.push_back(value);
        return int32_t(m_Values.size()) != m_StopAt;
    }
    int32_t GetTotal() override { return 1000; }
    FUSION::CRef<FUSION::CProgressCallback> Clone() const override { return new CRecorder(m_StopAt); }

    std::vector<int32_t> m_Values;

private:
    int32_t m_StopAt;
    std::thread::id m_Thread = std::this_thread::get_id();
};

// Adds the first image of the series to a fresh luma engine with a recorder.
std::vector<int32_t> LumaProgress(CBandPool* pool, FUSIONMETHOD method, int32_t stopAt, int32_t& code,
                                  int32_t& images)
{
    CFusionImage fusion(method);
    fusion.SetPool(pool);
    EXPECT_TRUE(fusion.SetSize(Width, Height));
    FUSION::CFusion& luma = *fusion.GetContainer().m_Engines[0];
    FUSION::CRef<CRecorder> recorder = new CRecorder(stopAt);
    luma.SetProgressReceiver(recorder);
    FUSION::CUserProgressCallback::ResetLastValue();
    code = luma.AddImage(fusion.GetContainer().m_Planes[0]);
    images = luma.GetImageCount();
    return recorder->m_Values;
}

}  // namespace

TEST(FusionConcurrency, TwoSeriesAtOnceOnOnePoolGiveTheirOwnBytes)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CBandPool pool(3);
    const std::vector<Image> series[2] = {Series(1), Series(4)};
    const FUSIONMETHOD methods[2] = {FUSIONMETHOD_LAPLACE, FUSIONMETHOD_CDWT};
    Image expected[2] = {FuseOnPool(nullptr, methods[0], series[0]), FuseOnPool(nullptr, methods[1], series[1])};
    std::atomic<int32_t> mismatches{0};
    std::vector<std::thread> threads;
    for (int32_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i] {
            for (int32_t round = 0; round < 3; ++round)
                if (FuseOnPool(&pool, methods[i], series[i]).bytes != expected[i].bytes)
                    mismatches.fetch_add(1);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// The receiver sees the same values with the pool as without, on the fusing
// thread; a stop in the middle of a level ends the image at once (no call
// after it) and leaves the engine with no image.
TEST(FusionConcurrency, AStopDuringALevelEndsTheImageWithNothingFused)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(60));
    CBandPool pool(3);
    for (FUSIONMETHOD method : {FUSIONMETHOD_LAPLACE, FUSIONMETHOD_DWT, FUSIONMETHOD_CDWT}) {
        int32_t code = -1, images = -1;
        const std::vector<int32_t> alone = LumaProgress(nullptr, method, 0, code, images);
        ASSERT_EQ(code, 0);
        ASSERT_GT(alone.size(), 4u) << method;
        EXPECT_EQ(LumaProgress(&pool, method, 0, code, images), alone) << method;
        const int32_t stopAt = int32_t(alone.size()) / 2;
        const std::vector<int32_t> stopped = LumaProgress(&pool, method, stopAt, code, images);
        EXPECT_EQ(code, FUSION::FUSION_FAILED) << method;
        EXPECT_EQ(images, 0) << method;
        EXPECT_EQ(stopped, std::vector<int32_t>(alone.begin(), alone.begin() + stopAt)) << method;
    }
}

// The live pipeline's pool is a smaller share of the same threads; its row
// copies and a fusion run side by side, each with its own result.
TEST(FusionConcurrency, LiveBandWorkSharesThePoolWithAFusion)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CBandPool shared(3);
    CBandPool live(shared, 1);
    const std::vector<Image> series = Series(2);
    const Image expected = FuseOnPool(nullptr, FUSIONMETHOD_DWT, series);
    std::atomic<bool> fusing{true};
    std::atomic<int32_t> badCopies{0};
    std::thread frames([&] {
        const Image& source = series[0];
        do {
            Image still(Width, Height);
            RunBands(&live, Height, 8, [&](int32_t from, int32_t to) {
                for (int32_t y = from; y < to; ++y)
                    std::memcpy(still.Pixel(0, y), source.Pixel(0, y), size_t(source.stride));
            });
            if (still.bytes != source.bytes)
                badCopies.fetch_add(1);
        } while (fusing.load());
    });
    for (int32_t round = 0; round < 3; ++round)
        EXPECT_TRUE(FuseOnPool(&shared, FUSIONMETHOD_DWT, series).bytes == expected.bytes) << round;
    fusing.store(false);
    frames.join();
    EXPECT_EQ(badCopies.load(), 0);
}

// The three planes' engines work at once on the pool, unless one of them
// has a progress receiver: then all run on the fusing thread, where the
// receiver hears every call, and the bytes are those of one thread.
TEST(FusionConcurrency, AnEngineWithAReceiverIsHeardOnTheFusingThread)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(60));
    CBandPool pool(3);
    const std::vector<Image> series = Series(3);
    const Image expected = FuseOnPool(nullptr, FUSIONMETHOD_LAPLACE, series);
    CFusionImage fusion(FUSIONMETHOD_LAPLACE);
    fusion.SetPool(&pool);
    ASSERT_TRUE(fusion.SetSize(Width, Height));
    FUSION::CRef<CRecorder> recorder = new CRecorder(0);
    fusion.GetContainer().m_Engines[2]->SetProgressReceiver(recorder);
    for (const Image& image : series)
        EXPECT_EQ(fusion.AddImage(24, image.bytes.data()), 0);
    Image out(Width, Height);
    fusion.GetResult(24, out.bytes.data());
    EXPECT_FALSE(recorder->m_Values.empty());
    EXPECT_TRUE(out.bytes == expected.bytes);
}

// The processing workers and the display thread fed at 60 frames a second
// by a stand-in of the capture thread, with a save stand-in reading the
// still image and a watcher reading the back buffer: every still and every
// back buffer holds one frame (one stamp in all rows), the shown frames
// never go back, and stops always return. Run under ThreadSanitizer by
// ./test.sh --tsan.
#include "app/ZurazuzApp.h"
#include "tests/support/Await.h"
#include "tests/support/AutoSaveSettings.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "tests/view/PipelineFixtures.h"
#include "view/ImageDlg.h"

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zmtest;

namespace {

constexpr auto kFramePeriod = std::chrono::microseconds(16667);  // 60 frames a second

// Whether every pixel of the image has the value of the first.
bool OneStamp(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

bool OneStamp(const CDibImage& image)
{
    const uint8_t first = image.Row(0)[0];
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x)
            if (image.Row(y)[x] != first)
                return false;
    return true;
}

// Reader counts still held on the ring's slots.
int32_t HeldReaders(const CImageDlg& window)
{
    int32_t held = 0;
    for (const auto& readers : window.m_SlotReaders)
        held += readers.load();
    return held;
}

struct PIPELINERESULT {
    int32_t Captured = 0;
    int32_t Shown = 0;
    int32_t TornBuffers = 0;
    int32_t TornStills = 0;
    int32_t Backwards = 0;
};

// Runs the window's pipeline at 60 frames a second for `frames` frames,
// and on until the watcher has seen `shown` frames change, as a busy
// machine may show fewer in that time (the frames go on for a wait's limit
// at most); frame c carries the stamp c in every pixel.
PIPELINERESULT RunPipeline(CImageDlg& window, int32_t frames, int32_t shown)
{
    PIPELINERESULT result;
    std::atomic<bool> done{false};
    std::atomic<int32_t> seen{0};
    CPipelineThreads threads(window);
    std::thread capture([&] {
        auto next = std::chrono::steady_clock::now();
        const auto planned = next + frames * kFramePeriod;
        int32_t frame = 0;
        for (; frame < frames || (seen.load() < shown && next < planned + AwaitLimit()); ++frame) {
            CaptureOne(window, [&](int32_t slot, int64_t count) {
                FillImage(window.m_DisplayImage[slot], int32_t(count));
            });
            next += kFramePeriod;
            std::this_thread::sleep_until(next);
        }
        result.Captured = frame;
        done = true;
    });
    std::thread save([&] {
        CDibImage copy;
        while (!done.load()) {
            {
                window.m_Still.CopyTo(copy);
            }
            if (!OneStamp(copy))
                ++result.TornStills;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });
    int lastStamp = 0;
    int64_t lastCount = 0;
    while (!done.load()) {
        const QImage back = window.GetBackBuffer();
        if (!back.isNull()) {
            if (!OneStamp(back))
                ++result.TornBuffers;
            const int stamp = qGray(back.pixel(0, 0));
            if (stamp < lastStamp)
                ++result.Backwards;
            if (stamp != lastStamp)
                seen = ++result.Shown;
            lastStamp = stamp;
        }
        const int64_t count = window.GetProcessedFrame().Count;
        if (count < lastCount)
            ++result.Backwards;
        lastCount = count;
        QTest::qWait(2);
    }
    capture.join();
    save.join();
    // The workers take the last frame a moment after it came; a test that
    // counts the processed frames reads them once that frame is through.
    static_cast<void>(Await([&] { return window.GetProcessedFrame().Count >= result.Captured; }, "the last frame processed"));
    threads.Stop();
    return result;
}

class PipelineConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        HideOverlays();
        CCameraContext& camera = theApp.m_Camera[0];
        camera.DestroySdkObject();
        camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_Gamma = 100;
        camera.m_CaptureMode = CAPTURE_LIVE;
        theApp.m_Zoom[0] = 0;
        m_Window.Create(&m_Host);
        m_Window.m_Heartbeat = 1;
    }
    void TearDown() override
    {
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
        theApp.m_Camera[0].m_Gamma = 0;
        theApp.m_Zoom[0] = 100;
    }
    void Layout(int32_t workers)
    {
        PrepareRings(m_Window, 0, 96, 64, workers);
        m_Window.setGeometry(0, 0, 120, 100);
        m_Window.LayoutPicture();
    }

    CWatchdog m_Watchdog{std::chrono::seconds(120)};
    QWidget m_Host;
    CImageDlg m_Window;
};

}  // namespace

TEST_F(PipelineConcurrency, SixWorkersAndEighteenSlotsAtSixtyFramesASecond)
{
    Layout(6);
    const PIPELINERESULT result = RunPipeline(m_Window, 120, 11);
    EXPECT_EQ(result.TornBuffers, 0);
    EXPECT_EQ(result.TornStills, 0);
    EXPECT_EQ(result.Backwards, 0);
    EXPECT_GT(result.Shown, 10);
    EXPECT_EQ(m_Window.GetProcessedFrame().Count, result.Captured);
}

TEST_F(PipelineConcurrency, OneSlowWorkerAndThreeSlotsNeverShowAnOlderFrame)
{
    Layout(1);
    CRecordingTool slow;  // every frame takes 25 ms in the worker
    slow.m_Delay = 25;
    const PIPELINERESULT result = RunPipeline(m_Window, 90, 6);
    EXPECT_EQ(result.TornBuffers, 0);
    EXPECT_EQ(result.TornStills, 0);
    EXPECT_EQ(result.Backwards, 0);
    EXPECT_GT(result.Shown, 5);
    // Overtaken frames were dropped: fewer processed than captured.
    EXPECT_LT(slow.CallCount(), size_t(result.Captured));
}

TEST_F(PipelineConcurrency, OneWorkerSlowerThanTwoFramePeriodsStillShowsItsFrames)
{
    // The capture thread would refill each processed slot before the
    // display thread looked, were the slot not handed over to it.
    Layout(1);
    CRecordingTool slow;
    slow.m_Delay = 50;
    const PIPELINERESULT result = RunPipeline(m_Window, 90, 6);
    EXPECT_EQ(result.TornBuffers, 0);
    EXPECT_EQ(result.TornStills, 0);
    EXPECT_EQ(result.Backwards, 0);
    EXPECT_GT(result.Shown, 5);
    EXPECT_EQ(HeldReaders(m_Window), 0);
}

TEST_F(PipelineConcurrency, StartAndStopCyclesAlwaysReturn)
{
    Layout(6);
    for (int cycle = 0; cycle < 40; ++cycle) {
        PrepareRings(m_Window, 0, 96, 64, cycle % 2 ? 1 : 6);
        CPipelineThreads threads(m_Window);
        auto capture = [&] {
            CaptureOne(m_Window, [&](int32_t slot, int64_t count) { FillImage(m_Window.m_DisplayImage[slot], int32_t(count)); });
        };
        // The workers take the frames captured after they started.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        for (int frame = 0; frame < 5; ++frame)
            capture();
        if (cycle % 3 == 0) {
            // A worker still starting when the frames came begins after
            // them: another frame comes every 200 ms until the newest is
            // processed (for a wait's limit at most).
            bool processed = false;
            const int64_t rounds = AwaitLimit() / std::chrono::milliseconds(200);
            for (int64_t round = 0; round < rounds && !processed; ++round) {
                processed = QTest::qWaitFor(
                    [&] { return m_Window.GetProcessedFrame().Count == m_Window.m_CaptureCount.load(); }, 200);
                if (!processed)
                    capture();
            }
            EXPECT_TRUE(processed);
        }
        threads.Stop();
        EXPECT_EQ(HeldReaders(m_Window), 0);
        const CImageDlg::PROCESSEDFRAME frame = m_Window.GetProcessedFrame();
        EXPECT_LE(frame.Count, m_Window.m_CaptureCount.load());
    }
}

TEST_F(PipelineConcurrency, WholeFrameSavesWhileTheDisplayThreadDraws)
{
    // Bayer colour frames demosaiced only where visible: each save
    // processes the newest slot whole again while the display thread may be
    // drawing that slot.
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Color = 2;
    camera.m_BayerArea = 1;
    CTempFolder folder;
    const CAutoSaveSettings settings(folder.Path());
    PrepareRings(m_Window, 2, 96, 64, 1);
    m_Window.setGeometry(0, 0, 120, 100);
    m_Window.LayoutPicture();
    std::atomic<bool> done{false};
    int32_t saved = 0, failed = 0;
    {
        CPipelineThreads threads(m_Window);
        std::thread capture([&] {
            auto next = std::chrono::steady_clock::now();
            for (int32_t frame = 0; frame < 60; ++frame) {
                CaptureOne(m_Window, [&](int32_t slot, int64_t count) {
                    FillImage(m_Window.m_DataImage[slot], int32_t(count));
                });
                next += kFramePeriod;
                std::this_thread::sleep_until(next);
            }
            done = true;
        });
        const auto save = [&] {
            (m_Window.SaveImage(CImageDlg::SaveSource::Automatic) == 1 ? saved : failed) += 1;
            QTest::qWait(5);
        };
        while (!done.load())
            save();
        // A busy machine may end the frames before six saves: the display
        // thread goes on drawing the last one while the saves go on.
        EXPECT_TRUE(Await([&] { return saved > 5 || failed > 0; }, "six whole-frame saves", save));
        capture.join();
    }
    camera.m_BayerArea = 0;
    camera.m_Color = 0;
    EXPECT_GT(saved, 5);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(HeldReaders(m_Window), 0);
}

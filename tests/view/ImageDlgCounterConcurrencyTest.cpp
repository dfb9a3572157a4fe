// The counter reads the display image while the pipeline rewrites it: each
// count sees one whole frame, never half of one and half of the next. Run
// under ThreadSanitizer by ./test.sh --tsan.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "tests/support/SpotFrames.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

using namespace zmtest;

TEST(ImageDlgCounterConcurrency, CountsAWholeFrameWhileThePipelineRewritesIt)
{
    // The folder's own watchdog (the shared one clashes with it here).
    CWatchdog watchdog(std::chrono::seconds(60));
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Counter = {1, 0, 1, 1000000, 20, 20, 0};
    theApp.m_CounterSetDlg = nullptr;
    QWidget host;
    CImageDlg window;
    window.Create(&host);
    window.m_DisplaySlot = 2;
    const std::vector<SPOT> three = {{20, 15, 5, 6}, {60, 35, 2, 5}, {90, 55, 6, 5}};
    const std::vector<SPOT> one = {{40, 30, 4, 4}};
    FillSpotFrame(window.m_DisplayImage[2], 24, 120, 80, three);

    // The frames the pipeline writes: one with three spots, one with one.
    const CDibImage frames[] = {MakeSpotFrame(24, 120, 80, three), MakeSpotFrame(24, 120, 80, one)};
    std::atomic<bool> stop{false};
    std::thread pipeline([&] {
        for (size_t n = 0; !stop.load(); ++n) {
            const CDibImage& next = frames[n % 2];
            std::lock_guard lock(window.m_CaptureLock);
            // Row by row, as a frame is received.
            for (int y = 0; y < 80; ++y)
                std::memcpy(window.m_DisplayImage[2].Row(y), next.Row(y), size_t(next.m_Stride));
        }
    });
    int wrong = 0;
    for (int i = 0; i < 300; ++i) {
        window.AutoCountByLevel(0);
        const int count = theApp.m_BlobCount.load();
        wrong += count != 1 && count != 3;
    }
    stop = true;
    pipeline.join();
    EXPECT_EQ(wrong, 0);
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    theApp.m_Blobs.clear();
    theApp.m_BlobCount = 0;
}

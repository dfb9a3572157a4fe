// The counter reads the display image while the live pipeline rewrites it:
// workers demosaic each Bayer frame into its slot and the display thread's
// interval save demosaics the newest slot once more, whole. Each count sees
// one whole frame, never half of one and half of the next. Run under
// ThreadSanitizer by ./test.sh --tsan.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "tests/support/AutoSaveSettings.h"
#include "tests/support/SpotFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "tests/view/PipelineFixtures.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

using namespace zmtest;

TEST(ImageDlgCounterConcurrency, CountsAWholeFrameWhileTheIntervalSaveReprocessesIt)
{
    // The folder's own watchdog (the shared one clashes with it here).
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext& camera = theApp.m_Camera[0];
    NeutralProcessing(camera);
    camera.m_Kind = 0;
    camera.m_Color = 2;
    camera.m_Gamma = 100;
    camera.m_BayerArea = 1;
    camera.m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Counter = {1, 0, 1, 1000000, 20, 20, 0};
    theApp.m_CounterSetDlg = nullptr;
    CTempFolder folder;
    CAutoSaveSettings saveSettings(folder.Path());
    theApp.m_Save.AutoSaveTimer = 0;
    theApp.m_Save.IntervalRunning = 1;
    QWidget host;
    CImageDlg window;
    window.Create(&host);
    window.m_Heartbeat = 1;
    PrepareRings(window, 2, 120, 80, 1);
    window.setGeometry(0, 0, 140, 100);
    window.LayoutPicture();

    // The Bayer frames the camera delivers: one with three spots, one with one.
    const std::vector<SPOT> three = {{20, 15, 5, 6}, {60, 35, 2, 5}, {90, 55, 6, 5}};
    const std::vector<SPOT> one = {{40, 30, 4, 4}};
    const CDibImage frames[] = {MakeSpotFrame(8, 120, 80, three), MakeSpotFrame(8, 120, 80, one)};
    std::atomic<bool> stop{false};
    int wrong = 0;
    int counted = 0;
    int runs = 0;
    {
        CPipelineThreads threads(window);
        std::thread capture([&] {
            for (size_t n = 0; !stop.load(); ++n) {
                CaptureOne(window, [&](int32_t slot, int64_t) {
                    const CDibImage& next = frames[n % 2];
                    std::lock_guard lock(window.m_CaptureLock);
                    // Row by row, as a frame is received.
                    for (int y = 0; y < 80; ++y)
                        std::memcpy(window.m_DataImage[slot].Row(y), next.Row(y), size_t(next.m_Stride));
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        while (window.GetProcessedFrame().Count < 2)
            QTest::qWait(1);
        // At least 200 counts, and on until the interval save has run
        // among them.
        for (int i = 0; i < 200 || !std::filesystem::exists(folder / "img0001.bmp"); ++i) {
            window.AutoCountByLevel(0);
            const int count = theApp.m_BlobCount.load();
            wrong += count != 1 && count != 3;
            counted += count > 0;
            ++runs;
        }
        stop = true;
        capture.join();
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(counted, runs);
    // The interval save ran meanwhile, whole.
    EXPECT_FALSE(ReadFileBytes(folder / "img0001.bmp").empty());
    theApp.m_Save.IntervalRunning = 0;
    camera.m_BayerArea = 0;
    camera.m_Color = 0;
    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.PublishFrameSettings();
    theApp.m_Blobs.clear();
    theApp.m_BlobCount = 0;
}

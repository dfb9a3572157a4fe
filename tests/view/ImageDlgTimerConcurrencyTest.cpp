// The housekeeping probe against a capture start on its worker thread: the
// start finishes (signals its event and drops the window's reference) while
// the probe waits on its own reference. Run under ThreadSanitizer by
// ./test.sh --tsan.
#include "tests/support/Await.h"
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "tests/support/Watchdog.h"
#include "tests/view/ThumbnailTestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace zmtest;

TEST(ImageDlgTimerConcurrency, CaptureStartFinishingDuringTheProbesWait)
{
    CWatchdog watchdog;
    CMessageRecorder main;
    QPointer<QWidget> savedMain = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &main;
    theApp.m_TwoCameraMode = 0;
    CCameraContext& camera = theApp.m_Camera[0];
    camera.ReleaseCamera();
    camera.m_Kind = 19;
    camera.m_CaptureMode = CAPTURE_LIVE;
    CImageDlg window;
    window.m_ReconnectWatch = 1;
    std::atomic<int32_t> probes{0};
    window.m_CountPresentDevices = [&](const char16_t*) {
        probes.fetch_add(1);
        return 1;
    };

    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::make_shared<CEvent>(true);
        window.m_StartEvent.store(start);
        std::atomic<bool> ticking{false};
        // The start's worker: finishes at some point of the probe's 50 ms.
        std::thread worker([&window, &ticking, start = std::move(start), round]() mutable {
            EXPECT_TRUE(zmtest::Await([&] { return ticking.load(); }, "the probe's ticking"));
            std::this_thread::sleep_for(std::chrono::milliseconds(round * 3 % 60));
            start->Set();
            start.reset();
            window.m_StartEvent.store(nullptr);
        });
        ticking = true;
        window.OnTimer(TIMER_HOUSEKEEPING);
        worker.join();
    }
    // While a start was under way the probe never asked for devices; the
    // first tick after the last start probes once.
    QCoreApplication::sendPostedEvents();
    EXPECT_LE(probes.load(), kRounds);
    const int32_t before = probes.load();
    window.OnTimer(TIMER_HOUSEKEEPING);
    EXPECT_EQ(probes.load(), before + 1);
    EXPECT_EQ(main.Of(WM_RESTART_CAMERA).size(), size_t(before + 1));

    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.m_Kind = 0;
    theApp.m_pMainWnd = savedMain;
}

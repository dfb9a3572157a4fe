// What the pipeline threads read of an image window while the user-interface
// thread scrolls, zooms and ticks: the published view comes whole (zoom,
// offsets and picture of one moment), the heartbeat and the counters are
// atomics; destroying a window waits for a reader of the object being
// placed. Run under ThreadSanitizer by ./test.sh --tsan.
#include "tests/support/Await.h"
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/MeasureBase.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <shared_mutex>
#include <thread>

namespace {

constexpr auto kReaderDeadline = std::chrono::seconds(30);  // watchdog: a hang fails the test

}  // namespace

TEST(ImageDlgConcurrency, DisplayThreadReadsAWholeViewWhileTheWindowScrolls)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.ReleaseCamera();
    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.m_SizeEH = 1000;
    camera.m_SizeEV = 800;
    theApp.m_Zoom[0] = 400;
    QWidget host;
    CImageDlg window;
    window.Create(&host);
    window.setGeometry(0, 0, 600, 500);
    window.LayoutPicture();

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread display([&] {
        const auto deadline = std::chrono::steady_clock::now() + kReaderDeadline;
        while (!stop.load() && std::chrono::steady_clock::now() < deadline) {
            const VIEWSTATE view = window.GetViewState();
            // Every published view is one that the window laid out: at 400 %
            // a picture of whole zoomed pixels and offsets in the image, in
            // Fit no offsets.
            const int32_t pw = view.Picture.right - view.Picture.left;
            const bool zoomed = view.ZoomPercent == 400 && view.Zoom == 4.0 && pw % 4 == 0 &&
                                view.ScrollX <= 0.0 && view.ScrollX >= pw / 4.0 - 1000;
            const bool fit = view.ZoomPercent == 0 && view.ScrollX == 0.0 && view.ScrollY == 0.0;
            if (!zoomed && !fit)
                torn.fetch_add(1);
            (void)window.m_Heartbeat.load();
            (void)window.m_DisplaySlot.load();
            (void)window.m_RunFlags[RUNFLAG_CAPTURE].load();
            reads.fetch_add(1);
        }
    });

    for (int i = 0; i < 300; ++i) {
        theApp.m_Zoom[0] = i % 50 == 49 ? 0 : 400;
        if (i % 50 == 49 || i % 50 == 0)
            window.LayoutPicture();
        window.OnHScroll(i % 2 ? SB_PAGEDOWN : SB_THUMBTRACK, i * 37);
        window.OnMouseWheel(i % 3 ? -120 : 120);
        window.OnTimer(TIMER_HOUSEKEEPING);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return reads.load() > 0; }, 5000));
    stop = true;
    display.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    theApp.m_Zoom[0] = 100;
    camera.m_SizeEH = camera.m_SizeEV = 0;
}

TEST(ImageDlgConcurrency, DestroyWaitsForADisplayThreadDrawingTheObjectBeingPlaced)
{
    QWidget host;
    CImageDlg window;
    window.Create(&host);
    theApp.m_ActiveMeasure = new CMeasureBase;
    theApp.m_ActiveMeasure->m_Kind = 3;
    theApp.m_MeasureState = 1;

    std::atomic<bool> holding{false};
    std::atomic<bool> destroying{false};
    std::atomic<bool> released{false};
    std::atomic<int32_t> kindSeen{-1};
    std::thread display([&] {
        // The other window's display thread draws the object under the
        // chain's shared lock.
        std::shared_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
        const CMeasureBase* object = theApp.m_ActiveMeasure;
        holding = true;
        const auto deadline = std::chrono::steady_clock::now() + kReaderDeadline;
        while (!destroying.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        kindSeen = object->m_Kind;
        released = true;
    });
    EXPECT_TRUE(zmtest::Await([&] { return holding.load(); }, "the worker's hold of the camera"));
    destroying = true;
    window.OnDestroy();
    EXPECT_TRUE(released.load());
    display.join();
    EXPECT_EQ(kindSeen.load(), 3);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    theApp.m_MeasureState = 0;
}

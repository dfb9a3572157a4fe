// A live or triggered window whose camera sends no new frame composes its
// last frame again when the view changes: a scroll and a zoom step show in
// the back buffer at once, with no frame drawn meanwhile, after view changes
// that raced the frames of a triggered camera and of a free-running one, a
// switch from live to trigger mode (no trigger given yet) and the loss of
// the camera (no pipeline thread left: the user-interface thread composes).
// Run under ThreadSanitizer by ./test.sh --tsan.
#include "tests/view/CaptureFixtures.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace zmtest;

namespace {

constexpr int32_t kRecomposeJ5Kind = 50;
constexpr int32_t kRecomposeWidth = 320;
constexpr int32_t kRecomposeHeight = 240;
constexpr int32_t kRecomposeSquare = 8;
constexpr int kRaceRounds = 150;
// Scroll-bar positions: one line step, and where the view is scrolled to.
constexpr int32_t kLineStep = 16;
constexpr int32_t kScrolled = 48;

class ImageDlgRecomposeConcurrency : public CaptureWindowTest {
protected:
    void SetUp() override
    {
        CaptureWindowTest::SetUp();
        theApp.m_Zoom[0] = 100;
        theApp.m_Design.Move = 0;
        m_Window->Create(&m_Host);
        m_Host.resize(400, 300);
        m_Host.show();
        m_Window->setGeometry(0, 0, 200, 150);
    }
    void TearDown() override
    {
        CaptureWindowTest::TearDown();
        theApp.m_Zoom[0] = 100;
    }

    // A camera of the scene's squares, started in `mode`.
    template <class T>
    T* Start(int32_t mode)
    {
        T* sim = SetUpJ5CameraOf<T>(kRecomposeJ5Kind, kRecomposeWidth, kRecomposeHeight);
        sim->source.SetScene(kRecomposeSquare);
        Watch(sim, true, std::chrono::seconds(120));
        Camera().m_CaptureMode = mode;
        EXPECT_EQ(m_Window->StartCapture(), 1);
        m_Window->LayoutPicture();
        return sim;
    }

    // The view moved by a user, as the bars and the zoom item move it.
    void Scroll(int32_t to)
    {
        m_Window->HorizontalBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        for (int32_t i = 0; i < to; i += kLineStep)
            m_Window->HorizontalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    }
    void Zoom(int32_t percent)
    {
        theApp.m_Zoom[0] = percent;
        m_Window->LayoutPicture();
    }

    // Whether the back buffer shows `plain` (the frame at 100 % from its top
    // left corner, stamps included) at the window's view now, compared to
    // the right of the frames' numbers: the empty text when it does.
    std::string Mismatch(const QImage& plain) const
    {
        const QImage shown = m_Window->GetBackBuffer();
        const VIEWSTATE view = m_Window->GetViewState();
        const QSize picture = m_Window->PictureControl()->size();
        if (shown.size() != picture)
            return "a back buffer of " + std::to_string(shown.width()) + " x " + std::to_string(shown.height()) +
                   " for a picture of " + std::to_string(picture.width()) + " x " + std::to_string(picture.height());
        const int z = int(view.Zoom);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const int ix = x / z - int(view.ScrollX), iy = y / z - int(view.ScrollY);
                if (ix < 8 || !plain.valid(ix, iy))
                    continue;
                if (qGray(shown.pixel(x, y)) != qGray(plain.pixel(ix, iy)))
                    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " +
                           std::to_string(qGray(shown.pixel(x, y))) + ", pixel (" + std::to_string(ix) + ", " +
                           std::to_string(iy) + ") is " + std::to_string(qGray(plain.pixel(ix, iy)));
            }
        return {};
    }

    // From the frame shown at 100 % unscrolled, with no frame coming: a
    // scroll and a zoom step each show at once, and `frames` (what tells of
    // a new frame) does not move meanwhile.
    void ExpectViewFollowedWithoutFrames(const std::function<int64_t()>& frames)
    {
        Zoom(100);
        Scroll(0);
        ASSERT_TRUE(WaitUntil([&] { return m_Window->GetBackBuffer().size() == m_Window->PictureControl()->size(); }));
        const int64_t before = frames();
        // The part of the frame that 100 % shows from its corner.
        const QImage plain = m_Window->GetBackBuffer();
        Scroll(kScrolled);
        ASSERT_EQ(int(m_Window->GetViewState().ScrollX), -kScrolled);
        EXPECT_TRUE(WaitUntil([&] { return Mismatch(plain).empty(); })) << "scrolled: " << Mismatch(plain);
        Zoom(200);
        Scroll(kScrolled);
        EXPECT_TRUE(WaitUntil([&] { return Mismatch(plain).empty(); })) << "zoomed: " << Mismatch(plain);
        EXPECT_EQ(frames(), before) << "a frame came meanwhile";
    }

    // A camera of the scene's squares streaming fast, its first frame drawn.
    template <class T>
    T* Stream()
    {
        T* sim = Start<T>(CAPTURE_LIVE);
        sim->source.SetFrameRate(200);
        EXPECT_TRUE(WaitUntil([&] { return m_Window->ComposedFrameCount() > 0; })) << PipelineReport(*m_Window, sim);
        return sim;
    }
    // The last frame the camera sent is drawn.
    bool LastFrameDrawn() const
    {
        const int64_t captured = m_Window->m_CaptureCount.load();
        return captured > 0 && m_Window->ComposedFrameCount() == captured;
    }
    // `change` on another thread a while after frames came, while the user
    // moves the view on this one.
    void WhileViewsChange(const std::function<void()>& change)
    {
        std::atomic<bool> done{false};
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            change();
            done = true;
        });
        ChangeViewsMeanwhile(done);
        other.join();
    }

    // View changes on this (the user-interface) thread while frames come.
    void ChangeViewsMeanwhile(const std::atomic<bool>& done)
    {
        for (int i = 0; i < kRaceRounds || !done.load(); ++i) {
            Zoom(i % 3 == 0 ? 200 : 100);
            Scroll((i * kLineStep) % (4 * kLineStep));
            m_Window->InvalidatePicture();
            QCoreApplication::processEvents();
        }
    }

    QWidget m_Host;
};

TEST_F(ImageDlgRecomposeConcurrency, TriggeredWindowWaitingForItsTrigger)
{
    CQuietTriggerJ5* sim = Start<CQuietTriggerJ5>(CAPTURE_TRIGGER);
    std::atomic<bool> done{false};
    std::thread trigger([&] {
        for (int i = 0; i < kRaceRounds; ++i) {
            sim->source.Trigger();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        done = true;
    });
    ChangeViewsMeanwhile(done);
    trigger.join();
    // Every trigger's frame taken: the capture thread waits for the next.
    ASSERT_TRUE(WaitUntil([&] { return sim->source.Waiting() > 0 && sim->LastCall() == "WaitForFrame(60000)"; }))
        << PipelineReport(*m_Window, sim);
    ExpectViewFollowedWithoutFrames([&] { return int64_t(m_Window->m_LastDrawnTick.load()); });
}

TEST_F(ImageDlgRecomposeConcurrency, LiveWindowWhoseCameraStoppedSending)
{
    CSimJ5Camera* sim = Stream<CSimJ5Camera>();
    WhileViewsChange([&] { sim->source.Hold(true); });
    // The last frame sent is drawn: nothing newer can be drawn any more.
    ASSERT_TRUE(WaitUntil([&] { return LastFrameDrawn(); })) << PipelineReport(*m_Window, sim);
    ExpectViewFollowedWithoutFrames([&] { return m_Window->m_CaptureCount.load(); });
}

TEST_F(ImageDlgRecomposeConcurrency, LiveWindowSwitchedToTriggerModeBeforeItsFirstTrigger)
{
    CQuietTriggerJ5* sim = Stream<CQuietTriggerJ5>();
    // The head's last frame is drawn, and no trigger will come.
    sim->source.Hold(true);
    ASSERT_TRUE(WaitUntil([&] { return LastFrameDrawn(); })) << PipelineReport(*m_Window, sim);
    // The switch, as the main window makes it on this thread; then the
    // user moves the view while the display thread composes.
    Camera().m_CaptureMode = CAPTURE_TRIGGER;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    ASSERT_TRUE(WaitUntil([&] { return sim->source.Waiting() > 0 && sim->LastCall() == "WaitForFrame(60000)"; }))
        << PipelineReport(*m_Window, sim);
    const std::atomic<bool> done{true};
    ChangeViewsMeanwhile(done);
    ExpectViewFollowedWithoutFrames([&] { return int64_t(m_Window->m_LastDrawnTick.load()); });
}

TEST_F(ImageDlgRecomposeConcurrency, LiveWindowWhoseCameraWasUnplugged)
{
    CSimJ5Camera* sim = Stream<CSimJ5Camera>();
    WhileViewsChange([&] { sim->Unplug(); });
    // The pipeline ended by itself (every thread has set its done event);
    // the mode stays live.
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(std::begin(g_CaptureEvents[0].Events), std::end(g_CaptureEvents[0].Events),
                           [](const auto& event) { return !event || event->IsSet(); });
    })) << PipelineReport(*m_Window, sim);
    ASSERT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);
    ExpectViewFollowedWithoutFrames([&] { return m_Window->m_CaptureCount.load(); });
}

}  // namespace

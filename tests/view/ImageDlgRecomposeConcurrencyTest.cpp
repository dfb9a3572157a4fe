// A live or triggered window whose camera sends no new frame composes its
// last frame again when the view changes: a scroll and a zoom step show in
// the back buffer at once, with no frame drawn meanwhile, after view changes
// that raced the frames of a triggered camera and of a free-running one, a
// switch from live to trigger mode (no trigger given yet) and the loss of
// the camera (no pipeline thread left: the user-interface thread composes);
// so do the window's new width as the main window's divider is dragged
// beside it, and the pixels of a screen of another scale it is moved to.
// Run under ThreadSanitizer by ./test.sh --tsan.
#include "tests/support/ChildProgram.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/view/CaptureFixtures.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QScrollBar>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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
        m_MoveKept = theApp.m_Design.Move;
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
        theApp.m_Design.Move = m_MoveKept;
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
    // left corner, stamps included, on a screen of scale 1) at the window's
    // view now, on a screen of `ratio` device pixels a window unit, compared
    // to the right of the frames' numbers: the empty text when it does.
    std::string Mismatch(const QImage& plain, int ratio = 1) const
    {
        const QImage shown = m_Window->GetBackBuffer();
        const VIEWSTATE view = m_Window->GetViewState();
        const QSize picture = m_Window->PictureControl()->size() * ratio;
        if (shown.size() != picture)
            return "a back buffer of " + std::to_string(shown.width()) + " x " + std::to_string(shown.height()) +
                   " for a picture of " + std::to_string(picture.width()) + " x " + std::to_string(picture.height()) +
                   " device pixels";
        const int z = int(view.Zoom) * ratio;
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

    // A live window whose camera sent frames and then stopped: the last one
    // is composed. Answers the camera.
    CSimJ5Camera* StartWaitingLiveWindow()
    {
        CSimJ5Camera* sim = Start<CSimJ5Camera>(CAPTURE_LIVE);
        sim->source.SetFrameRate(200);
        EXPECT_TRUE(WaitUntil([&] { return m_Window->ComposedFrameCount() > 0; })) << PipelineReport(*m_Window, sim);
        sim->source.Hold(true);
        EXPECT_TRUE(WaitUntil([&] {
            const int64_t captured = m_Window->m_CaptureCount.load();
            return captured > 0 && m_Window->ComposedFrameCount() == captured;
        })) << PipelineReport(*m_Window, sim);
        return sim;
    }

    // The frame as 100 % shows it from its corner, unscrolled.
    QImage PlainFrame()
    {
        Zoom(100);
        Scroll(0);
        EXPECT_TRUE(WaitUntil([&] { return m_Window->GetBackBuffer().size() == m_Window->PictureControl()->size(); }));
        return m_Window->GetBackBuffer();
    }

    QWidget m_Host;
    int32_t m_MoveKept = 0;
};

// Set in the process that LiveWindowMovedToAScreenOfScaleTwo starts.
constexpr char kTwoScreensVariable[] = "ZM_TEST_TWO_SCREENS";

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

// The switch into trigger mode as the main window's start worker makes it,
// off this thread, while the user moves the view here: the start remakes the
// rings the layout reads their size from.
TEST_F(ImageDlgRecomposeConcurrency, LiveWindowSwitchedToTriggerModeOnTheStartWorker)
{
    CQuietTriggerJ5* sim = Stream<CQuietTriggerJ5>();
    sim->source.Hold(true);
    ASSERT_TRUE(WaitUntil([&] { return LastFrameDrawn(); })) << PipelineReport(*m_Window, sim);
    std::atomic<int> started{-1};
    WhileViewsChange([&] {
        Camera().m_CaptureMode = CAPTURE_TRIGGER;
        started = m_Window->StartCapture();
    });
    ASSERT_EQ(started.load(), 1);
    ASSERT_TRUE(WaitUntil([&] { return sim->source.Waiting() > 0 && sim->LastCall() == "WaitForFrame(60000)"; }))
        << PipelineReport(*m_Window, sim);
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

// The main window's divider dragged beside a live window whose camera
// stopped sending: the window is laid out at each new width, and its last
// frame composed again at that width at once, with no frame drawn meanwhile.
// The main window drags the divider with the windows' moving on (the
// design's "Move"), and with it off when a window is resized otherwise.
TEST_F(ImageDlgRecomposeConcurrency, WaitingWindowBesideADraggedDivider)
{
    CSimJ5Camera* sim = StartWaitingLiveWindow();
    const QImage plain = PlainFrame();
    const int64_t frames = m_Window->m_CaptureCount.load();
    for (const int32_t move : {1, 0}) {
        theApp.m_Design.Move = move;
        for (const int width : {170, 120, 190}) {
            m_Window->setGeometry(0, 0, width, 150);
            ASSERT_TRUE(WaitUntil([&] { return Mismatch(plain).empty(); }))
                << "moving " << move << ", " << width << " wide: " << Mismatch(plain) << "\n"
                << PipelineReport(*m_Window, sim);
        }
    }
    EXPECT_EQ(m_Window->m_CaptureCount.load(), frames) << "a frame came meanwhile";
}

// The half of LiveWindowMovedToAScreenOfScaleTwo that runs on two screens,
// of scale 1 and 2: a live window whose camera stopped sending, moved from
// the first to the second, composes its last frame again at the second
// one's pixels (each frame pixel a block of 2 x 2), with no frame drawn
// meanwhile.
TEST_F(ImageDlgRecomposeConcurrency, LiveWindowMovedToTheSecondScreen)
{
    if (!std::getenv(kTwoScreensVariable))
        ZM_SKIP(OtherProcessHalf) << "ImageDlgScreenScaleConcurrency.LiveWindowMovedToAScreenOfScaleTwo starts it";
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    ASSERT_EQ(m_Host.screen(), screens[0]);
    ASSERT_EQ(screens[1]->devicePixelRatio(), 2.0);
    CSimJ5Camera* sim = StartWaitingLiveWindow();
    const QImage plain = PlainFrame();
    const int64_t frames = m_Window->m_CaptureCount.load();
    m_Host.windowHandle()->setScreen(screens[1]);
    EXPECT_TRUE(WaitUntil([&] { return Mismatch(plain, 2).empty(); }))
        << "on the second screen: " << Mismatch(plain, 2) << "\n"
        << PipelineReport(*m_Window, sim);
    EXPECT_EQ(m_Window->m_CaptureCount.load(), frames) << "a frame came meanwhile";
}

// A window moved to a screen of another scale, on the off-screen platform
// with two screens (of scale 1 and 2, told by their dots per inch), as Qt
// tells a window of a screen change: this test program run again on them,
// for the half above.
TEST(ImageDlgScreenScaleConcurrency, LiveWindowMovedToAScreenOfScaleTwo)
{
    const CTempFolder folder;
    const std::string screens = folder / "screens.json", output = folder / "output.txt";
    WriteFileBytes(screens,
                   R"({"screens": [{"name": "one", "x": 0, "y": 0, "width": 800, "height": 600,)"
                   R"( "logicalDpi": 96, "logicalBaseDpi": 96},)"
                   R"( {"name": "two", "x": 800, "y": 0, "width": 800, "height": 600,)"
                   R"( "logicalDpi": 192, "logicalBaseDpi": 96}]})");
    const std::string half = "ImageDlgRecomposeConcurrency.LiveWindowMovedToTheSecondScreen";
    const int exitCode = RunChildProgram(std::filesystem::read_symlink("/proc/self/exe").string(),
                                         {"--gtest_filter=" + half, "--gtest_brief=0"},
                                         {"QT_QPA_PLATFORM=offscreen:configfile=" + screens,
                                          std::string(kTwoScreensVariable) + "=1", "GTEST_TOTAL_SHARDS=1",
                                          "GTEST_SHARD_INDEX=0"},
                                         output, std::chrono::minutes(3));
    const std::string said = ReadFileBytes(output);
    EXPECT_EQ(exitCode, 0) << said;
    EXPECT_NE(said.find("[       OK ] " + half), std::string::npos) << "the half did not run: " << said;
}

}  // namespace

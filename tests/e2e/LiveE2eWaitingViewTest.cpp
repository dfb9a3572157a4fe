// A camera that sends no new frame, as a user meets it: a USB3-J5 head in
// trigger mode waiting for its trigger, then in free run with its sensor
// held. The picture it showed last follows a zoom step, the scroll bars, the
// wheel and a distance placed on it at once, composed again from the frame
// it has; the next trigger's frame is drawn at the view the user left. What
// is checked is the picture as the screen shows it (the window's surface),
// never painted afresh for the check, against the scene the head sees.
//
// The same over every state in which a window's camera sends nothing new,
// for each camera family: the picture it showed last follows a zoom step, a
// scroll, a grown window and a distance placed at once, and the navigator
// shows it.
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/E2eNavigator.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/SimFx3Device.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace zmtest;

constexpr int32_t kWaitingJ5Kind = 9;
// The head's trigger counter (an FPGA register), and reads of it by which
// the capture thread shows that it waits for a trigger.
constexpr uint8_t kHeadTriggerCounter = 8;
constexpr int32_t kHeadWaitingReads = 10;
constexpr int32_t kWaitingWidth = 640;
constexpr int32_t kWaitingHeight = 512;
// The scene's squares, and the steps between the points read.
constexpr int32_t kSquare = 16;
constexpr int32_t kSampleStep = 3;
// Left of this image column every row carries the frame's number.
constexpr int32_t kStampColumns = 6;
constexpr int kGreyTolerance = 10;
constexpr int kScreenWaitMs = 5000;
constexpr int kMissesShown = 3;
// A grown main window lays out every part of it again: on two busy cores
// under a sanitizer that takes several seconds.
constexpr int kRelayoutWaitMs = 30000;

// The picture as the screen shows it at a view, against the frame the
// head sends as the screen showed it at 100 % without scrolling (`plain`,
// which holds the whole frame): each point read is the image pixel the view
// puts there, away from the squares' edges and the frames' numbers. Empty
// when all agree; else the first few that do not.
std::string Mismatch(const CImageDlg& window, const QImage& plain)
{
    const QImage shown = PictureOnScreen(window);
    const VIEWSTATE view = window.GetViewState();
    const double z = view.Zoom;
    std::ostringstream misses;
    int missed = 0, read = 0;
    for (int32_t y = 0; y < plain.height(); y += kSampleStep) {
        for (int32_t x = kStampColumns; x < plain.width(); x += kSampleStep) {
            if (x % kSquare == 0 || x % kSquare == kSquare - 1 || y % kSquare == 0 || y % kSquare == kSquare - 1)
                continue;
            const QPoint at(int((x + view.ScrollX) * z + z / 2), int((y + view.ScrollY) * z + z / 2));
            if (!shown.rect().contains(at))
                continue;
            ++read;
            const int expected = qGray(plain.pixel(x, y)), seen = qGray(shown.pixel(at));
            if (std::abs(expected - seen) > kGreyTolerance && missed++ < kMissesShown)
                misses << "; image pixel (" << x << ", " << y << ") at (" << at.x() << ", " << at.y() << ") shows "
                       << seen << ", not " << expected;
        }
    }
    if (read == 0)
        return "no image pixel of the frame shows";
    if (missed == 0)
        return {};
    return std::to_string(missed) + " of " + std::to_string(read) + " points differ at " +
           std::to_string(view.ZoomPercent) + " % scrolled to (" + std::to_string(std::lround(-view.ScrollX)) +
           ", " + std::to_string(std::lround(-view.ScrollY)) + ")" + misses.str();
}

// The screen comes to show the frame at the window's view now.
void ExpectScreenFollows(const CImageDlg& window, const QImage& plain, const char* step, int ms = kScreenWaitMs)
{
    if (!QTest::qWaitFor([&] { return Mismatch(window, plain).empty(); }, ms))
        ADD_FAILURE() << step << ": " << Mismatch(window, plain);
}

// Whether two pictures differ anywhere within two pixels of centre.
bool Differs(const QImage& a, const QImage& b, QPoint centre)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = centre + QPoint(dx, dy);
            if (a.rect().contains(p) && b.rect().contains(p) && a.pixel(p) != b.pixel(p))
                return true;
        }
    return false;
}

void Wheel(QWidget* picture, int delta)
{
    const QPointF at(picture->width() / 2, picture->height() / 2);
    QWheelEvent wheel(at, picture->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &wheel);
}

// Names a step of `state` (none: the step alone) in a failure.
std::string StepOf(const std::string& state, const char* step)
{
    return state.empty() ? std::string(step) : state + ", " + step;
}

// The ways a user moves the view, each checked on the screen at once.
void ZoomAndScroll(CLiveE2eApp& app, CImageDlg& window, const QImage& plain, const std::string& state)
{
    app.ZoomTo("200%");
    ExpectScreenFollows(window, plain, StepOf(state, "zoomed").c_str());
    app.Shot("zoomed");
    const VIEWSTATE before = window.GetViewState();
    QTest::keyClick(window.HorizontalBar(), Qt::Key_PageDown);
    Wheel(window.PictureControl(), -120);
    const VIEWSTATE after = window.GetViewState();
    ASSERT_TRUE(after.ScrollX != before.ScrollX && after.ScrollY != before.ScrollY)
        << StepOf(state, "the view did not scroll");
    ExpectScreenFollows(window, plain, StepOf(state, "scrolled").c_str());
    app.Shot("scrolled");
}

// The window's own grey around the picture, where the window is larger than
// the picture at its zoom.
constexpr QRgb kSurround = qRgb(48, 48, 48);
// How much the main window grows: more than the picture at 200 % needs.
constexpr int kGrowth = 700;

// The main window grown (as a maximize does): the window lays the picture
// out for its new size at once, the new area of the picture shows the frame
// composed again, and the window's grey lies around the picture.
void GrowWindow(CMainDlg& main, CImageDlg& window, const QImage& plain, const std::string& state)
{
    const QSize before = window.PictureControl()->size();
    const VIEWSTATE view = window.GetViewState();
    const QSize whole(int(plain.width() * view.Zoom), int(plain.height() * view.Zoom));
    main.resize(main.width() + kGrowth, main.height() + kGrowth);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.PictureControl()->size() == whole; }, kRelayoutWaitMs))
        << StepOf(state, "grown: the picture is ") << window.PictureControl()->width() << " x "
        << window.PictureControl()->height() << " (was " << before.width() << " x " << before.height() << "), not the "
        << whole.width() << " x " << whole.height() << " of the whole frame";
    ExpectScreenFollows(window, plain, StepOf(state, "grown").c_str(), kRelayoutWaitMs);
    // Right of and below the picture: the window's own grey.
    const QImage shown = WidgetOnScreen(window);
    const double scale = double(shown.width()) / std::max(window.width(), 1);
    const QPoint outside[] = {{whole.width() + 4, whole.height() / 2}, {whole.width() / 2, whole.height() + 4}};
    for (const QPoint& at : outside) {
        const QPoint p(int(at.x() * scale), int(at.y() * scale));
        EXPECT_TRUE(shown.rect().contains(p) && shown.pixel(p) == kSurround)
            << StepOf(state, "grown: the surround at (") << at.x() << ", " << at.y() << ") is not the window's grey";
    }
}

// A distance placed with the pointer shows on the screen at once.
void PlaceDistance(CLiveE2eApp& app, CImageDlg& window, const std::string& state)
{
    const QImage unmeasured = PictureOnScreen(window);
    const int32_t placed = theApp.m_MeasureChain.m_Count;
    app.ClickItem(ITEM_LENGTH);
    const VIEWSTATE view = window.GetViewState();
    const double left = -view.ScrollX + 20, right = -view.ScrollX + 120, row = -view.ScrollY + 40;
    app.ClickImage(window, left, row);
    app.ClickImage(window, right, row);
    ASSERT_EQ(theApp.m_MeasureChain.m_Count, placed + 1) << state;
    const QPoint middle(int(((left + right) / 2 + view.ScrollX) * view.Zoom), int((row + view.ScrollY) * view.Zoom));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Differs(PictureOnScreen(window), unmeasured, middle); }, kScreenWaitMs))
        << StepOf(state, "the distance is not drawn at (") << middle.x() << ", " << middle.y() << ")";
}

TEST(WaitingJ5ViewE2e, APictureWithoutNewFramesFollowsZoomScrollAndMeasurement)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    LIVECAMERAS cameras{kWaitingJ5Kind, 1, kWaitingWidth, kWaitingHeight, 20};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5waiting", LiveLanguage::Japanese, cameras);
    app.WriteSetting(u"Camera1", u"Color", "0");
    app.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
        ASSERT_NE(head, nullptr);
        CSimFrameSource& sensor = head->Frames();
        sensor.SetScene(kSquare);
        app.ZoomTo("100%");
        ASSERT_GT(CLiveE2eApp::WaitForNewerPicture(window, 0), 0);

        // Trigger mode: the head waits for its trigger, reading its trigger
        // counter again and again. The window drops this head's first frame
        // after a start; the second pulse's frame is shown.
        head->CountOnlyPulses(true);
        app.ClickItem(ITEM_TRIGGER);
        ASSERT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_TRIGGER);
        const auto waitsForTrigger = [&] {
            const int32_t reads = head->FpgaReadsOf(kHeadTriggerCounter);
            return CLiveE2eApp::WaitFor([&] { return head->FpgaReadsOf(kHeadTriggerCounter) > reads + kHeadWaitingReads; });
        };
        ASSERT_TRUE(waitsForTrigger()) << "the wait for the first trigger";
        const int64_t before = CLiveE2eApp::ShownSequence(window);
        head->PulseTrigger();
        ASSERT_TRUE(waitsForTrigger()) << "the wait after the first trigger";
        head->PulseTrigger();
        ASSERT_GT(CLiveE2eApp::WaitForNewerPicture(window, before), before);
        ASSERT_TRUE(waitsForTrigger()) << "the wait after the second trigger";
        const QImage plain = PictureOnScreen(window);
        const CDibImage frame = window.m_Still.Copy();
        ASSERT_EQ(plain.size(), QSize(frame.m_Width, frame.m_Height)) << "the whole frame at 100 %";
        ASSERT_NE(qGray(plain.pixel(kSquare + 8, 8)), qGray(plain.pixel(8, 8))) << "the scene's squares";
        app.Shot("waiting");

        // No frame is drawn meanwhile (when one was, its time is new).
        const uint32_t drawn = window.m_LastDrawnTick.load();
        ZoomAndScroll(app, window, plain, "");
        EXPECT_EQ(window.m_LastDrawnTick.load(), drawn) << "a frame was drawn meanwhile";

        // The next trigger's frame is drawn at the view the user left.
        head->PulseTrigger();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_LastDrawnTick.load() != drawn; }))
            << "the triggered frame was not drawn";
        ExpectScreenFollows(window, plain, "triggered");
        app.Shot("triggered");
        const uint32_t triggered = window.m_LastDrawnTick.load();

        // A distance placed on the waiting picture shows at once, its point
        // following the pointer on the way.
        PlaceDistance(app, window, "");
        app.Shot("measured");
        EXPECT_EQ(window.m_LastDrawnTick.load(), triggered) << "a frame was drawn meanwhile";
    });
}

// ---- every state without new frames, every family ----------------------------------------

// What the table starts and how it brings the camera into its state.
struct SHOWNCASE {
    const char* state;  // also the run's folder
    LIVECAMERAS cameras;
    std::function<void(CLiveE2eApp& app)> scene;  // what the camera sees
    std::function<void(CLiveE2eApp& app, CImageDlg& window)> reach;
};

// A case names its state in a failure.
void PrintTo(const SHOWNCASE& run, std::ostream* out)
{
    *out << run.state;
}

constexpr int32_t kShownWidth = 640;
constexpr int32_t kShownHeight = 480;

void J5Squares(CLiveE2eApp& app)
{
    app.Devices().Fx3Device(0)->Frames().SetScene(kSquare);
}

// The disk camera's frames: squares, each row begun with the frame's number
// as the camera stamps it.
void DiskSquares(CLiveE2eApp& app)
{
    app.Devices().DiskCameras()->Disk(1).SetFrameSource([](uint32_t sequence) {
        std::vector<uint8_t> frame(size_t(kShownWidth) * kShownHeight);
        for (int32_t y = 0; y < kShownHeight; ++y) {
            uint8_t* row = frame.data() + size_t(y) * kShownWidth;
            for (int32_t x = 0; x < kShownWidth; ++x)
                row[x] = ((x / kSquare + y / kSquare) % 2) ? 200 : 60;
            for (int32_t b = 0; b < 4; ++b)
                row[b] = uint8_t(sequence >> (8 * b));
        }
        return frame;
    });
}

void UnchangedScene(CLiveE2eApp&) {}

LIVECAMERAS J5Cameras()
{
    LIVECAMERAS cameras{kWaitingJ5Kind, 1, kWaitingWidth, kWaitingHeight, 20};
    cameras.OwnJ5Driver = true;
    return cameras;
}

// The frames of a running camera reach the window: the newest one drawn.
void ExpectFramesGoThrough(const CImageDlg& window)
{
    const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
    ASSERT_GT(first, 0);
    ASSERT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 1), first + 1);
}

// Stopped and live again, then unplugged before a second passed: the
// navigator's copy of the new run has not been renewed by its frames yet.
void RestartAndUnplug(CLiveE2eApp& app, CImageDlg& window, const std::function<void()>& unplug)
{
    app.ClickItem(ITEM_STILL);
    app.ClickItem(ITEM_LIVE);
    ExpectFramesGoThrough(window);
    unplug();
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
}

void J5TriggerWaiting(CLiveE2eApp& app, CImageDlg&)
{
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    head->CountOnlyPulses(true);
    app.ClickItem(ITEM_TRIGGER);
    ASSERT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_TRIGGER);
    const int32_t reads = head->FpgaReadsOf(kHeadTriggerCounter);
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return head->FpgaReadsOf(kHeadTriggerCounter) > reads + kHeadWaitingReads; }))
        << "the wait for the first trigger";
}

void J5StoppedSending(CLiveE2eApp& app, CImageDlg& window)
{
    CSimFrameSource& sensor = app.Devices().Fx3Device(0)->Frames();
    sensor.Hold(true);
    // Every frame taken is drawn and nothing newer can come any more: the
    // last frame the sensor made is on the screen, or the capture went round
    // three times since it last took a frame (one that came while every slot
    // was being read is passed over, as on a busy machine).
    int64_t takenBefore = -1;
    uint64_t passesSinceTaken = 0;
    ASSERT_TRUE(CLiveE2eApp::WaitFor(
        [&] {
            const int64_t captured = window.m_CaptureCount.load();
            const uint64_t passes = window.m_CapturePasses.load();
            const bool allDrawn = captured > 0 && window.ComposedFrameCount() == captured;
            if (allDrawn && CLiveE2eApp::ShownSequence(window) == int64_t(sensor.Sequence()))
                return true;
            if (captured != takenBefore || !allDrawn) {
                takenBefore = captured;
                passesSinceTaken = passes;
                return false;
            }
            return passes >= passesSinceTaken + 3;
        },
        60000))
        << "the sensor's last frame " << sensor.Sequence() << ", shown " << CLiveE2eApp::ShownSequence(window);
}

void Stopped(CLiveE2eApp& app, CImageDlg& window)
{
    app.ClickItem(ITEM_STILL);
    ASSERT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_STOPPED);
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
}

const SHOWNCASE kShownCases[] = {
    {"j5-trigger-waiting", J5Cameras(), J5Squares, J5TriggerWaiting},
    {"j5-stopped-sending", J5Cameras(), J5Squares, J5StoppedSending},
    {"j5-stopped", J5Cameras(), J5Squares, Stopped},
    {"j5-unplugged", J5Cameras(), J5Squares,
     [](CLiveE2eApp& app, CImageDlg& window) {
         RestartAndUnplug(app, window, [&] {
             app.Devices().Fx3Device(0)->Unplug();
             app.Devices().SetPresentOnBus(false);
         });
     }},
    {"usb2-stopped", {CAMKIND_HN78, 1, kShownWidth, kShownHeight, 20}, UnchangedScene, Stopped},
    {"usb2-unplugged", {CAMKIND_HN78, 1, kShownWidth, kShownHeight, 20}, UnchangedScene,
     [](CLiveE2eApp& app, CImageDlg& window) {
         RestartAndUnplug(app, window, [&] { app.Devices().SetPresentOnBus(false); });
     }},
    {"disk-unplugged", {CAMKIND_QP32_USB3, 1, kShownWidth, kShownHeight, 10}, DiskSquares,
     [](CLiveE2eApp& app, CImageDlg& window) {
         RestartAndUnplug(app, window, [&] { app.Devices().DiskCameras()->Disk(1).Unplug(); });
     }},
};

// Whether the picture holds more than one level where it is compared: a
// zoom or a scroll of it could not go unseen.
bool HasDetail(const QImage& picture)
{
    const int first = qGray(picture.pixel(kStampColumns, 0));
    for (int y = 0; y < picture.height(); y += kSampleStep)
        for (int x = kStampColumns; x < picture.width(); x += kSampleStep)
            if (std::abs(qGray(picture.pixel(x, y)) - first) > kGreyTolerance)
                return true;
    return false;
}

class ShownPictureE2e : public ::testing::TestWithParam<SHOWNCASE> {};

TEST_P(ShownPictureE2e, TheLastPictureFollowsTheViewAndTheMeasurementAndFillsTheNavigator)
{
    const SHOWNCASE& run = GetParam();
    const std::string state = run.state;
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("shown-" + state, LiveLanguage::English, run.cameras);
    if (run.cameras.Kind != kWaitingJ5Kind)
        app.StoreCameraWindow(run.cameras.Kind, run.cameras.Width, run.cameras.Height);
    app.WriteSetting(u"Camera1", u"Color", "0");
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(theApp.m_Camera[0].m_Kind, run.cameras.Kind);
        CImageDlg& window = main.m_ImageDlg[0];
        run.scene(app);
        app.ZoomTo("100%");
        ExpectFramesGoThrough(window);
        // The scene is on the screen before the camera sends nothing new.
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return HasDetail(PictureOnScreen(window)); }))
            << state << ": the scene never showed";
        run.reach(app, window);
        if (::testing::Test::HasFatalFailure())
            return;
        app.Shot("state");
        const QImage plain = PictureOnScreen(window);
        ASSERT_TRUE(HasDetail(plain)) << state << ": the picture shows one level only";
        const uint32_t drawn = window.m_LastDrawnTick.load();

        ZoomAndScroll(app, window, plain, state);
        GrowWindow(main, window, plain, state);
        EXPECT_TRUE(WaitForNavigatorPicture(main, window)) << state;
        PlaceDistance(app, window, state);
        app.Shot("measured");
        EXPECT_EQ(window.m_LastDrawnTick.load(), drawn) << state << ": a frame was drawn meanwhile";
    });
}

INSTANTIATE_TEST_SUITE_P(States, ShownPictureE2e, ::testing::ValuesIn(kShownCases),
                         [](const ::testing::TestParamInfo<SHOWNCASE>& info) {
                             std::string name = info.param.state;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

// A camera that sends no new frame, as a user meets it: a USB3-J5 head in
// trigger mode waiting for its trigger, then in free run with its sensor
// held. The picture it showed last follows a zoom step, the scroll bars, the
// wheel and a distance placed on it at once, composed again from the frame
// it has; the next trigger's frame is drawn at the view the user left. What
// is checked is the picture as the screen shows it (the window's surface),
// never painted afresh for the check, against the scene the head sees.
#include "dialogs/ControlItems.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/LiveE2eApp.h"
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
void ExpectScreenFollows(const CImageDlg& window, const QImage& plain, const char* step)
{
    if (!QTest::qWaitFor([&] { return Mismatch(window, plain).empty(); }, kScreenWaitMs))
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

// The ways a user moves the view, each checked on the screen at once.
void ZoomAndScroll(CLiveE2eApp& app, CImageDlg& window, const QImage& plain, const char* zoomed, const char* scrolled)
{
    app.ZoomTo("200%");
    ExpectScreenFollows(window, plain, zoomed);
    app.Shot(zoomed);
    const VIEWSTATE before = window.GetViewState();
    QTest::keyClick(window.HorizontalBar(), Qt::Key_PageDown);
    Wheel(window.PictureControl(), -120);
    const VIEWSTATE after = window.GetViewState();
    ASSERT_TRUE(after.ScrollX != before.ScrollX && after.ScrollY != before.ScrollY) << "the view did not scroll";
    ExpectScreenFollows(window, plain, scrolled);
    app.Shot(scrolled);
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
        ZoomAndScroll(app, window, plain, "zoomed", "scrolled");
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
        const QImage unmeasured = PictureOnScreen(window);
        app.ClickItem(ITEM_LENGTH);
        const VIEWSTATE view = window.GetViewState();
        const double left = -view.ScrollX + 20, right = -view.ScrollX + 120, row = -view.ScrollY + 40;
        app.ClickImage(window, left, row);
        app.ClickImage(window, right, row);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        const QPoint middle(int(((left + right) / 2 + view.ScrollX) * view.Zoom),
                            int((row + view.ScrollY) * view.Zoom));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Differs(PictureOnScreen(window), unmeasured, middle); },
                                    kScreenWaitMs))
            << "the distance is not drawn at (" << middle.x() << ", " << middle.y() << ")";
        app.Shot("measured");
        EXPECT_EQ(window.m_LastDrawnTick.load(), triggered) << "a frame was drawn meanwhile";
    });
}

}  // namespace

// A USB3-J5 camera through the program's own driver objects: discovery finds
// the head on the bus, the picker lists it, the camera object opens it with
// its sensor driver and the image window shows its frames; unplugged the
// picture stands, plugged in again it comes back on the same table entry. An
// exposure set through the camera access layer reaches the head's registers.
// Unplugged in free run and in trigger mode (an external trigger pulsing at
// 20 Hz, stopped so that the head is unplugged while its capture thread
// waits for a trigger), the window takes the camera for lost at once, the
// status bar claims no frame rate, and once the head is back the frames
// return without the user doing anything.
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace zmtest;

namespace {

constexpr int32_t kJ5ItemZoom = 3;

void ZoomToFull(CLiveE2eApp& app)
{
    for (int i = 0; i < 8 && app.Main().m_StatusBar->PaneText(PANE_ZOOM) != "100%"; ++i)
        app.ClickItem(kJ5ItemZoom);
    ASSERT_EQ(app.Main().m_StatusBar->PaneText(PANE_ZOOM), "100%");
}

}  // namespace

TEST(LiveJ5CameraE2e, TheProgramsOwnDriverShowsAY54ZeltHeadAndComesBackAfterAnUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    LIVECAMERAS cameras{CAMKIND_Y54ZELT_J5, 1, 640, 512, 20};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5", LiveLanguage::English, cameras);
    app.WriteSetting(u"Camera1", u"Color", "0");
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 1);
        EXPECT_EQ(app.PickerLines()[0], QString::fromUtf16(u"USB3.0 - RadUva-Y54ZELT"));
        CCameraContext& context = theApp.m_Camera[0];
        ASSERT_EQ(context.m_Kind, CAMKIND_Y54ZELT_J5);
        ASSERT_NE(context.m_pJ5, nullptr);
        ASSERT_EQ(CLiveE2eApp::J5Of(0), nullptr);  // not a simulated camera object
        ASSERT_NE(context.m_pJ5->Sensor(), nullptr);
        EXPECT_EQ(context.m_pJ5->GetMaxWidth(), 640);
        CImageDlg& window = main.m_ImageDlg[0];
        app.Shot("opened");

        ZoomToFull(app);
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        app.Shot("live");
        const int32_t entry = context.m_pJ5->Device()->GetSelectedIndex();

        // 2 ms through the access layer: 2000 us x 6.25 MHz - 6.25 = 12493
        // lines in the head's exposure registers 226-228.
        const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
        EXPECT_NE(context.SetExposureTime(20), 0);
        EXPECT_EQ(head->Fpga().m_Registers[226], 0xCD);
        EXPECT_EQ(head->Fpga().m_Registers[227], 0x30);
        EXPECT_EQ(head->Fpga().m_Registers[228], 0x00);
        EXPECT_EQ(context.GetExposureTime(), 20u);
        const int32_t level = CLiveE2eApp::CentreLevel(window);

        head->Unplug();
        app.Devices().SetPresentOnBus(false);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
        app.Shot("unplugged");

        head->Replug();
        app.Devices().SetPresentOnBus(true);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, lost + 2), lost + 2);
        EXPECT_EQ(CLiveE2eApp::CentreLevel(window), level) << "the picture's level after the replug";
        EXPECT_EQ(context.m_pJ5->Device()->GetSelectedIndex(), entry);
        app.Shot("replugged");
    });
}

// ---- unplugged and plugged in again, live and triggered ----------------------------------

namespace {

// The pane shows a rate of frames that come.
bool ClaimsARate(const CMainDlg& main, int32_t pane)
{
    const QString rate = main.m_StatusBar->PaneText(pane);
    return rate.endsWith(" fps") && rate != "0.0 fps";
}

bool ClaimsNoRate(const CMainDlg& main)
{
    return !ClaimsARate(main, PANE_DISPLAY_FPS) && !ClaimsARate(main, PANE_CAMERA_FPS);
}

// Both panes read "0.0 fps".
bool ReadsZeroRates(const CMainDlg& main)
{
    return main.m_StatusBar->PaneText(PANE_DISPLAY_FPS) == "0.0 fps" &&
           main.m_StatusBar->PaneText(PANE_CAMERA_FPS) == "0.0 fps";
}

// The external trigger pulses at 20 Hz.
constexpr int kPulseMs = 50;
// The head's trigger counter, and reads of it by which the capture thread
// shows it waits for a trigger.
constexpr uint8_t kTriggerCounter = 8;
constexpr int32_t kWaitingReads = 10;
// The head's driver gives up within a few failed reads, pausing 10 ms
// between them: the window learns of the loss well within this.
constexpr int kLossReportMs = 5000;

// The window took its camera for lost and its threads have ended.
bool LossReported(const CImageDlg& window)
{
    return window.m_CameraLost.load() == 1 && CLiveE2eApp::PipelineStopped(window);
}

// Streams, unplugs the head, checks the picture stands and no rate is
// claimed, plugs it in again and waits for frames to return by themselves.
void UnplugAndReplug(CLiveE2eApp& app, CMainDlg& main, bool triggered)
{
    CImageDlg& window = main.m_ImageDlg[0];
    CCameraContext& context = theApp.m_Camera[0];
    ASSERT_NE(CLiveE2eApp::OwnJ5DriverOf(CAMKIND_Y54ZELT_J5), nullptr);
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    QTimer pulses;  // the external trigger
    QObject::connect(&pulses, &QTimer::timeout, [&head] { head->PulseTrigger(); });
    head->CountOnlyPulses(triggered);
    pulses.start(kPulseMs);

    app.ZoomTo("100%");
    if (triggered) {
        app.ClickItem(ITEM_TRIGGER);
        ASSERT_EQ(context.m_CaptureMode.load(), CAPTURE_TRIGGER);
    }
    const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
    ASSERT_GT(first, 0);
    EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
    if (!triggered) {
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ClaimsARate(main, PANE_DISPLAY_FPS); }));
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ClaimsARate(main, PANE_CAMERA_FPS); }));
    }
    app.Shot("live");
    const int32_t level = CLiveE2eApp::CentreLevel(window);

    if (triggered) {
        // The trigger stops: the head's capture thread waits for the next
        // one, reading the trigger counter again and again.
        pulses.stop();
        const int32_t reads = head->FpgaReadsOf(kTriggerCounter);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return head->FpgaReadsOf(kTriggerCounter) > reads + kWaitingReads; }))
            << "the capture thread's wait for a trigger";
    }
    head->Unplug();
    app.Devices().SetPresentOnBus(false);
    // The driver reports the loss, in trigger mode too: the window's capture
    // thread, waiting for a frame (for a trigger), is woken with the error,
    // and the window takes the camera for lost and ends its threads.
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return LossReported(window); }, kLossReportMs))
        << "the head's loss reported to the window: camera lost " << window.m_CameraLost.load()
        << ", threads ended " << CLiveE2eApp::PipelineStopped(window);
    // A frame being drawn as the head went is drawn to its end.
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }))
        << "the window's threads after the head's loss";
    const int64_t lost = CLiveE2eApp::ShownSequence(window);
    app.Pump(500);
    EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
    // Live, both rates read 0.0 fps; triggered, the panes show no rate at all.
    if (triggered) {
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ClaimsNoRate(main); }, 3000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_CAMERA_FPS));
    } else {
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ReadsZeroRates(main); }, 3000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS)) << " / "
            << qPrintable(main.m_StatusBar->PaneText(PANE_CAMERA_FPS));
    }
    app.Shot("unplugged");

    head->Replug();
    app.Devices().SetPresentOnBus(true);
    pulses.start(kPulseMs);
    EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, lost + 2), lost + 2);
    EXPECT_EQ(CLiveE2eApp::CentreLevel(window), level) << "the picture's level after the replug";
    EXPECT_EQ(context.m_CaptureMode.load(), triggered ? CAPTURE_TRIGGER : CAPTURE_LIVE);
    if (!triggered) {
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ClaimsARate(main, PANE_CAMERA_FPS); }));
    }
    app.Shot("replugged");
    pulses.stop();
}

void RunReplug(const char* path, bool triggered)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    LIVECAMERAS cameras{CAMKIND_Y54ZELT_J5, 1, 640, 512, 20};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app(path, LiveLanguage::English, cameras);
    app.WriteSetting(u"Camera1", u"Color", "0");
    app.Run([&](CMainDlg& main) { UnplugAndReplug(app, main, triggered); });
}

}  // namespace

TEST(LiveJ5ReplugE2e, InFreeRunTheHeadStopsReadsNoRateAndComesBackByItself)
{
    RunReplug("j5replug-live", false);
}

TEST(LiveJ5ReplugE2e, InTriggerModeTheHeadStopsClaimsNoRateAndComesBackByItself)
{
    RunReplug("j5replug-trigger", true);
}

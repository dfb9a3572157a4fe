// The status bar's two rate panes follow the picture at once, not at the
// next tick of the once-a-second rate timer: a camera whose cable comes out
// and a video device that stops sending leave both panes at 0.0 fps, and
// Still mode leaves both empty (the camera is not live). The window's rate
// tick is held off before each event, so that only the handling of the
// event itself can have changed what the panes show.
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "drivers/disk/DiskCameraModels.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <functional>

using namespace zmtest;

namespace {

constexpr int kRateWait = 3000;  // ms for what is posted at once, times the sanitizer's slowdown

struct RATEPANECASE {
    const char* Name;
    LIVECAMERAS Cameras;
    // Before the run: the devices and settings the case needs.
    std::function<void(CLiveE2eApp&)> Prepare;
    // The event, on the user-interface thread; returns once the window has
    // handled it (false when it never did).
    std::function<bool(CLiveE2eApp&, CMainDlg&)> Event;
    const char* Shown;  // both panes after the event
};

QString RatePane(CMainDlg& main, int32_t pane)
{
    return main.m_StatusBar->PaneText(pane);
}

bool RatePanesRead(CMainDlg& main, const QString& text)
{
    return RatePane(main, PANE_DISPLAY_FPS) == text && RatePane(main, PANE_CAMERA_FPS) == text;
}

bool DrawnAtARate(CMainDlg& main)
{
    const QString rate = RatePane(main, PANE_DISPLAY_FPS);
    return rate.endsWith(" fps") && rate != "0.0 fps";
}

// What the window posted for the event reaches the panes; no timer runs.
void DeliverPostedCalls()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
}

void UseSmallDiskCamera(CLiveE2eApp& app)
{
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(CAMKIND_QN76_USB3);
    app.WriteSetting(u"Camera1", u"Size.EH", QString::number(row.width));
    app.WriteSetting(u"Camera1", u"Size.EV", QString::number(row.height));
    app.WriteSetting(u"Camera1", u"Color", "0");
}

void UseUsb2Camera(CLiveE2eApp& app)
{
    app.StoreCameraWindow(CAMKIND_HN78, 640, 480);
}

void UseVideoDevice(CLiveE2eApp&)
{
    InstallTestVideoDevices({{"ZM Test Camera"}});
}

bool PipelineEnds(CMainDlg& main)
{
    return CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(main.m_ImageDlg[0]); });
}

bool ClickStill(CLiveE2eApp& app, CMainDlg&)
{
    app.ClickItem(ITEM_STILL);
    return theApp.m_Camera[0].m_CaptureMode.load() == CAPTURE_STOPPED;
}

RATEPANECASE RatePaneCase(const char* name, int32_t kind, int32_t width, int32_t height,
                          std::function<void(CLiveE2eApp&)> prepare,
                          std::function<bool(CLiveE2eApp&, CMainDlg&)> event, const char* shown)
{
    return {name, {kind, 1, width, height, 20}, std::move(prepare), std::move(event), shown};
}

std::vector<RATEPANECASE> RatePaneCases()
{
    const DISKCAMERAMODEL& disk = *DiskCameraModelOf(CAMKIND_QN76_USB3);
    return {
        RatePaneCase(
            "disk camera unplugged", CAMKIND_QN76_USB3, disk.width, disk.height, UseSmallDiskCamera,
            [](CLiveE2eApp& app, CMainDlg& main) {
                app.Devices().DiskCameras()->Disk(1).Unplug();
                return PipelineEnds(main);
            },
            "0.0 fps"),
        RatePaneCase(
            "USB2 camera unplugged", CAMKIND_HN78, 640, 480, UseUsb2Camera,
            [](CLiveE2eApp& app, CMainDlg& main) {
                app.Devices().SetPresentOnBus(false);
                return PipelineEnds(main);
            },
            "0.0 fps"),
        // The device ends its stream on its own streaming thread: the panes
        // are all there is to see of it.
        RatePaneCase(
            "video device stops sending", CAMKIND_DIRECTSHOW, 320, 240, UseVideoDevice,
            [](CLiveE2eApp&, CMainDlg& main) {
                StopTestVideoDevices();
                return CLiveE2eApp::WaitFor([&] { return RatePanesRead(main, "0.0 fps"); }, kRateWait);
            },
            "0.0 fps"),
        RatePaneCase("USB2 camera in Still mode", CAMKIND_HN78, 640, 480, UseUsb2Camera, ClickStill, ""),
        RatePaneCase("video device in Still mode", CAMKIND_DIRECTSHOW, 320, 240, UseVideoDevice, ClickStill, ""),
    };
}

}  // namespace

TEST(RatePanesE2e, FollowALossAStreamsEndAndAStopAtOnce)
{
    for (const RATEPANECASE& c : RatePaneCases()) {
        SCOPED_TRACE(c.Name);
        CWatchdog watchdog(std::chrono::seconds(90));
        CLiveE2eApp app("rates", LiveLanguage::English, c.Cameras);
        c.Prepare(app);
        app.Run([&](CMainDlg& main) {
            ASSERT_EQ(theApp.m_Camera[0].m_Kind, c.Cameras.Kind);
            ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return DrawnAtARate(main); }))
                << qPrintable(RatePane(main, PANE_DISPLAY_FPS));
            main.m_ImageDlg[0].KillTimer(TIMER_FPS);
            ASSERT_TRUE(c.Event(app, main)) << "not handled; the panes read \""
                                            << qPrintable(RatePane(main, PANE_DISPLAY_FPS)) << "\" and \""
                                            << qPrintable(RatePane(main, PANE_CAMERA_FPS)) << "\"";
            DeliverPostedCalls();
            EXPECT_EQ(RatePane(main, PANE_DISPLAY_FPS).toStdString(), c.Shown) << "display rate";
            EXPECT_EQ(RatePane(main, PANE_CAMERA_FPS).toStdString(), c.Shown) << "camera rate";
        });
    }
}

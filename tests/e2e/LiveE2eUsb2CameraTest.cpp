// A plain USB2 camera from start to unplug: stored as the camera to open
// (plain models are not in the picker), found on the bus by its udev tags,
// opened on the real USB2 base and transport, streaming into the image
// window with the camera's measured rate in the status bar, stopped and
// live again, and ended by an unplug.
#include "drivers/direct/RadUvaHN78Sdk.h"
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "drivers/direct/ZCMSdkLib.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// A window of the sensor (the camera's geometry follows the stored size).
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;

bool ShowsRate(CMainDlg& main, int32_t pane)
{
    const QString rate = main.m_StatusBar->PaneText(pane);
    return rate.endsWith(" fps") && rate != "0.0 fps";
}

}  // namespace

TEST(Usb2LivePathE2e, StoredCameraStreamsShowsItsRateStopsRestartsAndEndsOnUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("usb2", LiveLanguage::English, {CAMKIND_HN78, 1, kWidth, kHeight, 20});
    app.StoreCameraWindow(CAMKIND_HN78, kWidth, kHeight);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    app.Run([&](CMainDlg& main) {
        EXPECT_TRUE(app.PickerLines().isEmpty());  // opened without the picker
        CCameraContext& context = theApp.m_Camera[0];
        EXPECT_EQ(context.m_Kind, CAMKIND_HN78);
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(dynamic_cast<const CRadUvaHN78Sdk*>(camera), nullptr);  // the program's own model
        EXPECT_EQ(camera->m_ActiveWidth, kWidth);
        EXPECT_EQ(camera->m_ActiveLines, kHeight);
        CImageDlg& window = main.m_ImageDlg[0];
        app.Shot("opened");

        // At 100 % the picture shows the frames' numbers rising, and the
        // status bar the display rate and the rate the camera measures.
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ShowsRate(main, PANE_DISPLAY_FPS); }));
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ShowsRate(main, PANE_CAMERA_FPS); }))
            << qPrintable(main.m_StatusBar->PaneText(PANE_CAMERA_FPS));
        app.Shot("live");

        // Stop (still mode): the picture stands; live again: it moves.
        app.ClickItem(ITEM_STILL);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_STOPPED);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::PipelineStopped(window); }));
        const int64_t stopped = CLiveE2eApp::ShownSequence(window);
        const uint32_t sent = device->FramesSent();
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), stopped);
        EXPECT_EQ(device->FramesSent(), sent);  // the camera's run ended too
        app.ClickItem(ITEM_LIVE);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_LIVE);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, stopped + 2), stopped + 2);

        // Unplugged: the capture loop ends and the picture stands still.
        app.Devices().SetPresentOnBus(false);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::PipelineStopped(window); }));
        app.Pump(200);  // a frame being drawn as the camera went
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return !ShowsRate(main, PANE_DISPLAY_FPS); }, 3000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS));
        app.Shot("unplugged");
    });
    EXPECT_EQ(device->LiveHandles(), 0);  // the program let the camera go
}

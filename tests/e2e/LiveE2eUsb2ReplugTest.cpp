// A plain USB2 camera unplugged while it streams into the image window and
// plugged in again: the picture stands still and the rates read 0.0 fps,
// then the window finds the camera on the bus again by itself, opens its
// unit anew and the picture moves.
#include "camera/CameraKind.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr int32_t kUsb2ReplugWidth = 640;
constexpr int32_t kUsb2ReplugHeight = 480;

bool Usb2RatesRead(CMainDlg& main, bool moving)
{
    for (const int32_t pane : {PANE_DISPLAY_FPS, PANE_CAMERA_FPS}) {
        const QString rate = main.m_StatusBar->PaneText(pane);
        if (!rate.endsWith(" fps") || (rate != "0.0 fps") != moving)
            return false;
    }
    return true;
}

}  // namespace

TEST(LiveUsb2ReplugE2e, TheWindowFindsAPlainCameraAgainAfterAReplug)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("usb2-replug", LiveLanguage::English, {CAMKIND_HN78, 1, kUsb2ReplugWidth, kUsb2ReplugHeight, 20});
    app.StoreCameraWindow(CAMKIND_HN78, kUsb2ReplugWidth, kUsb2ReplugHeight);
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_HN78);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return Usb2RatesRead(main, true); }));

        // Unplugged: the capture loop ends, the picture stands still and the
        // rates fall to zero.
        app.Devices().SetPresentOnBus(false);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::PipelineStopped(window); }));
        app.Pump(200);  // a frame being drawn as the camera went
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(500);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return Usb2RatesRead(main, false); }))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS)) << " "
            << qPrintable(main.m_StatusBar->PaneText(PANE_CAMERA_FPS));
        app.Shot("unplugged");

        // Plugged in again: the camera's frames go on from where it is.
        app.Devices().SetPresentOnBus(true);
        int64_t back = -1;
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] {
            back = CLiveE2eApp::ShownSequence(window);
            return back > 0 && back != lost;
        }));
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, back + 2), back + 2);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return Usb2RatesRead(main, true); }));
        app.Shot("replugged");
    });
}

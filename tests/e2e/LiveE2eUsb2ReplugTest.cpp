// A plain USB2 camera unplugged while it streams into the image window and
// plugged in again: the picture stands still and the rates read 0.0 fps,
// then the window finds the camera on the bus again by itself, opens its
// unit anew and the picture moves.
#include "camera/CameraKind.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr int32_t kUsb2ReplugWidth = 640;
constexpr int32_t kUsb2ReplugHeight = 480;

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
        app.UnplugAndReplug(
            window, [&] { app.Devices().SetPresentOnBus(false); }, [&] { app.Devices().SetPresentOnBus(true); });
    });
}

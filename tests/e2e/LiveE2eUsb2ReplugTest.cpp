// USB2 cameras come back after a replug by themselves: a plain model, a
// KEZ-board model and a converter box stream into the image window, the
// cable comes out (the picture stands, the display rate reads 0.0 fps),
// the camera is plugged in again at the same port and its frames return
// without a click, the picture at the level it had; the program lets the
// camera go at the end.
#include "camera/CameraKind.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimConverterBox.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

struct REPLUGCASE {
    const char* path;  // the run's folder name
    int32_t kind;
    int32_t width, height;
    bool box;  // a converter box: its own frames, shown grey
};

QString PaneOf(CMainDlg& main, int32_t pane)
{
    return main.m_StatusBar->PaneText(pane);
}

bool DrawsAtARate(CMainDlg& main)
{
    const QString rate = PaneOf(main, PANE_DISPLAY_FPS);
    return rate.endsWith(" fps") && rate != "0.0 fps";
}

void ComesBackAfterAReplug(const REPLUGCASE& run)
{
    CWatchdog watchdog(std::chrono::seconds(180));
    LIVECAMERAS cameras{run.kind, 1, run.width, run.height, 20};
    if (run.box)
        cameras.Usb2Model = CSimConverterBox::Model(false);
    CLiveE2eApp app(run.path, LiveLanguage::English, cameras);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    if (run.box)
        CSimConverterBox::Equip(*device);
    app.StoreCameraWindow(run.kind, run.width, run.height);
    if (run.box)
        app.WriteSetting(u"Camera1", u"Color", "0");
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(theApp.m_Camera[0].m_Kind, run.kind);
        CImageDlg& window = main.m_ImageDlg[0];
        ASSERT_TRUE(CLiveE2eApp::FramesGoThrough(window)) << "frames sent " << device->FramesSent();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return DrawsAtARate(main); }));
        app.Shot("live");
        const int32_t level = CLiveE2eApp::CentreLevel(window);

        app.Devices().SetPresentOnBus(false);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        const int64_t stood = window.m_ProcessedCount.load();
        app.Pump(300);
        EXPECT_EQ(window.m_ProcessedCount.load(), stood);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return PaneOf(main, PANE_DISPLAY_FPS) == "0.0 fps"; }, 5000))
            << qPrintable(PaneOf(main, PANE_DISPLAY_FPS));
        EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_LIVE);
        app.Shot("unplugged");

        const uint32_t sent = device->FramesSent();
        app.Devices().SetPresentOnBus(true);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_ProcessedCount.load() > stood + 3; }))
            << "frames sent since the replug " << device->FramesSent() - sent;
        // A frame of the camera set up again is shown at the level of before.
        ASSERT_TRUE(CLiveE2eApp::WaitForFreshDraw(window)) << "no frame drawn after the replug";
        EXPECT_EQ(CLiveE2eApp::CentreLevel(window), level) << "the picture's level after the replug";
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return DrawsAtARate(main); }))
            << qPrintable(PaneOf(main, PANE_DISPLAY_FPS));
        app.Shot("replugged");
    });
    EXPECT_EQ(device->LiveHandles(), 0);  // the program let the camera go
}

}  // namespace

TEST(Usb2ReplugE2e, PlainCameraComesBackByItself)
{
    ComesBackAfterAReplug({"replug_plain", CAMKIND_HN78, 640, 480, false});
}

TEST(Usb2ReplugE2e, KezCameraComesBackByItself)
{
    ComesBackAfterAReplug({"replug_kez", CAMKIND_QK24_KEZ, 640, 480, false});
}

TEST(Usb2ReplugE2e, ConverterBoxComesBackByItself)
{
    ComesBackAfterAReplug({"replug_box", CAMKIND_CNV, 720, 480, true});
}

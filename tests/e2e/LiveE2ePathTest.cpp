// A live camera from start to finish, as a user meets it: the start-up
// picker lists the camera and opens it, the picture moves, exposure and
// gain set through the control panel reach the camera, zoom and scroll with
// the navigator's frame following, interval saving named by the counter, a
// three-second AVI recording read back frame by frame, stop and restart,
// and the camera unplugged and plugged in again. Once per language.
#include "camera/CameraKind.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/LoginSet.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/OptionSetSaveDlg.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/E2eNavigator.h"
#include "tests/e2e/E2eOptions.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Sanitized.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/support/VideoReader.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace zmtest;

namespace {

// A USB3-J5 InGaAs head (the reconnection probe covers its kind) with its
// whole 640 x 512 sensor read at 20 frames per second.
constexpr int32_t kLiveE2ePathJ5Kind = 9;
constexpr int32_t kLiveE2ePathWidth = 640;
constexpr int32_t kLiveE2ePathHeight = 512;

enum : int32_t {
    ITEM_ZOOM = 3,
    ITEM_FILE_SAVE = 4,
    ITEM_FILTER_SETTINGS = 7,
};


struct LIVECASE {
    const char* Name;
    LiveLanguage Language;
};

void PrintTo(const LIVECASE& c, std::ostream* out)
{
    *out << c.Name;
}

class LivePathE2e : public ::testing::TestWithParam<LIVECASE> {
protected:
    void TearDown() override { SetModalDialogAnswerer(nullptr); }
};

bool Called(const CCallRecorder& camera, const std::string& call)
{
    const std::vector<std::string> calls = camera.Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// The frame the navigator draws over its copy of the picture.
RECT NavigatorFrame(CMainDlg& main)
{
    return main.m_ControlDlg.GetNavigatorRect(true);
}

TEST_P(LivePathE2e, LiveCameraAdjustCapture)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CLiveE2eApp app("live", GetParam().Language, {kLiveE2ePathJ5Kind, 1, kLiveE2ePathWidth, kLiveE2ePathHeight, 20});
    app.WriteSetting(u"Camera1", u"Size.EH", QString::number(kLiveE2ePathWidth));
    app.WriteSetting(u"Camera1", u"Size.EV", QString::number(kLiveE2ePathHeight));
    app.Run([&](CMainDlg& main) {
        // The picker listed the camera and it opened.
        ASSERT_EQ(app.PickerLines().size(), 1);
        EXPECT_EQ(app.PickerLines()[0], QString::fromUtf16(u"USB3.0 - RadUva-Y54ZELT"));
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, kLiveE2ePathJ5Kind);
        CImageDlg& window = main.m_ImageDlg[0];
        CSimJ5Camera* camera = CLiveE2eApp::J5Of(0);
        ASSERT_NE(camera, nullptr);
        app.Shot("opened");

        // At 100 % the picture shows the frames' numbers rising.
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0);
        const int64_t later = CLiveE2eApp::WaitForNewerPicture(window, first + 3);
        EXPECT_GT(later, first + 3);
        app.Shot("live");

        // Exposure and gain as the image-settings dialog of this InGaAs
        // head sets them while it is open (the dialog with its exposure and
        // gain panels is built later; a stand-in moves its controls): OK
        // keeps them and the picture shows the camera's new level.
        CCameraContext& context = theApp.m_Camera[0];
        const auto adjust = [&](int answer, const std::function<void()>& moves) {
            SetModalDialogAnswerer([&moves, answer](int32_t id) {
                EXPECT_EQ(id, IDD_IMAGESET_INGAAS);
                moves();
                return answer;
            });
            app.ClickItem(ITEM_FILTER_SETTINGS);
            SetModalDialogAnswerer(nullptr);
        };
        adjust(IDOK, [&] {
            context.m_Exposure = 40;
            context.SetExposureTime(40);
            context.m_GlobalGain = 5;
            context.SetGlobalGain(5);
        });
        EXPECT_TRUE(Called(*camera, "SetExposureTimeUs(40)"));
        EXPECT_TRUE(Called(*camera, "SetGlobalGain(5)"));
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ShownLevel(window) == 200; }))
            << CLiveE2eApp::ShownLevel(window);
        app.Shot("exposure");

        // Fit, 100 % and 200 %; at 200 % the picture scrolls and the
        // navigator's frame follows.
        app.ZoomTo("Fit");
        EXPECT_GT(window.GetZoomFactor(), 1.0);
        // The navigator shows the live picture (its copy renewed once a
        // second).
        EXPECT_TRUE(WaitForNavigatorPicture(main, window));
        app.Shot("fit");
        app.ZoomTo("100%");
        EXPECT_DOUBLE_EQ(window.GetZoomFactor(), 1.0);
        app.ZoomTo("200%");
        EXPECT_DOUBLE_EQ(window.GetZoomFactor(), 2.0);
        ASSERT_TRUE(window.HorizontalBar()->isVisible());
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return NavigatorFrame(main).right > 0; }));
        const RECT before = NavigatorFrame(main);
        window.HorizontalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        window.VerticalBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        app.Pump(50);
        EXPECT_LT(window.m_ScrollX, 0.0);
        EXPECT_LT(window.m_ScrollY, 0.0);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] {
            const RECT after = NavigatorFrame(main);
            return after.left > before.left && after.top > before.top;
        }));
        app.Shot("scrolled");
        app.ZoomTo("100%");

        // Interval saving switched on in the options: counter names, BMP,
        // every 0.2 s, AVI recordings; the save item ends it.
        ChangeOptions(main, [](COptionSetDlg& dialog) {
            COptionSetSaveDlg& save = *dialog.m_SaveDlg;
            if (!save.m_AutoName->isChecked())
                save.m_AutoName->click();
            save.m_NameMode[1]->click();
            save.m_Base->setText("live");
            save.m_Format->setCurrentIndex(0);
            save.m_TimerEdit->setText("0.2");
            save.m_RecordFormat->setCurrentIndex(RECORD_AVI - 1);
            save.m_Interval->setChecked(true);
        });
        EXPECT_EQ(theApp.m_Save.AutoSaveTimer, 200);
        const std::string saved = "live[0-9]{4}\\.bmp";
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::FilesIn(app.Work().Path(), saved).size() >= 3; }));
        app.ClickItem(ITEM_FILE_SAVE);
        EXPECT_EQ(std::atomic_ref<int32_t>(theApp.m_Save.IntervalRunning).load(), 0);
        // A save the display thread began before has ended once it has
        // drawn a frame after now.
        ASSERT_TRUE(CLiveE2eApp::WaitForFreshDraw(window)) << "no frame drawn after interval saving ended";
        const std::vector<std::string> names = CLiveE2eApp::FilesIn(app.Work().Path(), saved);
        ASSERT_GE(names.size(), 3u);
        for (size_t i = 1; i < names.size(); ++i)
            EXPECT_EQ(std::stoi(names[i].substr(4, 4)), std::stoi(names[i - 1].substr(4, 4)) + 1) << names[i];
        app.Pump(400);
        EXPECT_EQ(CLiveE2eApp::FilesIn(app.Work().Path(), saved).size(), names.size());  // it stopped
        app.Shot("interval");

        // Three seconds of AVI recording, read back: every frame in order.
        // The three seconds count from the first frame written (a busy
        // machine may take a while to open the file): the window has shown
        // 60 more of the camera's frames by the stop. Under ThreadSanitizer
        // one second: the display thread hands the recording each frame it
        // draws alike, and the stop meets it once, however long it records.
        const int64_t recordedFrames = kUnderThreadSanitizer ? 20 : 60;
        app.ClickItem(ITEM_RECORD);
        EXPECT_EQ(context.m_Recording.load(), 1);
        app.Shot("recording");
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return context.m_AviWriter.GetTotalFrames() >= 1; }))
            << "nothing recorded";
        const int64_t firstShown = CLiveE2eApp::ShownSequence(window);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] {
            return CLiveE2eApp::ShownSequence(window) >= firstShown + recordedFrames &&
                   context.m_AviWriter.GetTotalFrames() >= 10;
        })) << "shown " << CLiveE2eApp::ShownSequence(window) << " from " << firstShown << ", recorded "
            << context.m_AviWriter.GetTotalFrames();
        app.ClickItem(ITEM_RECORD);
        EXPECT_EQ(context.m_Recording.load(), 0);
        const std::vector<std::string> videos = CLiveE2eApp::FilesIn(app.Work().Path(), "[0-9]{14}\\.avi");
        ASSERT_EQ(videos.size(), 1u);
        const VIDEOCONTENT video = ReadVideoFile(app.Work() / videos[0], "BGR");
        ASSERT_TRUE(video.Ok) << video.Error;
        EXPECT_EQ(video.Width, kLiveE2ePathWidth);
        EXPECT_EQ(video.Height, kLiveE2ePathHeight);
        // The frames span the recording (the camera's 20 frames a second;
        // a slow display, as under the sanitizers, records fewer of them).
        ASSERT_GE(video.Frames.size(), 10u);
        const auto sequenceOf = [](const VIDEOFRAME& frame) {
            return int64_t(frame.Pixels[0] | uint32_t(frame.Pixels[3]) << 8);
        };
        EXPECT_GE(sequenceOf(video.Frames.back()) - sequenceOf(video.Frames.front()), recordedFrames * 2 / 3);
        int64_t previous = -1;
        for (const VIDEOFRAME& frame : video.Frames) {
            EXPECT_GT(sequenceOf(frame), previous);
            previous = sequenceOf(frame);
        }

        // Stop (still mode) and live again.
        app.ClickItem(ITEM_STILL);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_STOPPED);
        EXPECT_EQ(window.m_RunFlags[RUNFLAG_CAPTURE].load(), RUN_STOPPED);
        const int64_t stopped = CLiveE2eApp::ShownSequence(window);
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), stopped);
        // The navigator shows the picture the window stopped on.
        EXPECT_TRUE(NavigatorShowsPicture(main, window));
        app.Shot("stopped");
        app.ClickItem(ITEM_LIVE);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_LIVE);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, stopped + 2), stopped + 2);

        // The display rate and the rate the camera measures.
        const auto showsRate = [&] {
            const auto moving = [&](int32_t pane) {
                const QString rate = main.m_StatusBar->PaneText(pane);
                return rate.endsWith(" fps") && rate != "0.0 fps";
            };
            return moving(PANE_DISPLAY_FPS) && moving(PANE_CAMERA_FPS);
        };
        EXPECT_TRUE(CLiveE2eApp::WaitFor(showsRate));
        // The picture keeps the level the exposure and gain gave it.
        EXPECT_EQ(CLiveE2eApp::ShownLevel(window), 200);
        // Unplugged: the pipeline ends and the picture stands still.
        camera->Unplug();
        app.Devices().SetPresentOnBus(false);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(500);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
        // The display rate in the status bar falls to zero.
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return main.m_StatusBar->PaneText(PANE_DISPLAY_FPS) == "0.0 fps"; }, 3000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS));
        app.Shot("unplugged");
        // Plugged in again: the probe restarts it and the picture moves, at
        // the level of before. The camera came back at its power-on exposure
        // and gain, and the restart gave it those set in the panel again.
        camera->Replug();
        app.Devices().SetPresentOnBus(true);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, lost + 2), lost + 2);
        EXPECT_EQ(CLiveE2eApp::ShownLevel(window), 200) << "the picture's level after the replug";
        EXPECT_TRUE(CLiveE2eApp::WaitFor(showsRate));
        app.Shot("replugged");
    });
}

// The same start on a video device of the media framework (a live test
// picture): the picker lists it, it opens, its picture moves and the status
// bar shows the rate it is drawn at; when the device stops sending, the
// display rate falls to 0.0.
TEST_P(LivePathE2e, VideoDeviceLive)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    InstallTestVideoDevices({{"ZM Test Camera"}});
    CLiveE2eApp app("video", GetParam().Language, {CAMKIND_DIRECTSHOW, 1, 320, 240, 30});
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 1);
        EXPECT_EQ(app.PickerLines()[0], "DirectShow - ZM Test Camera");
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_DIRECTSHOW);
        app.Shot("opened");
        CImageDlg& window = main.m_ImageDlg[0];
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return !window.GetBackBuffer().isNull(); }));
        const QImage first = window.GetBackBuffer();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return window.GetBackBuffer() != first; }));
        const auto paneRate = [&](int pane) {
            const QString rate = main.m_StatusBar->PaneText(pane);
            return rate.endsWith(QStringLiteral(" fps")) ? rate.chopped(4).toDouble() : -1.0;
        };
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return paneRate(PANE_DISPLAY_FPS) > 0.0; }, 3000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS));
        // A video device reports no rate of its own.
        EXPECT_EQ(main.m_StatusBar->PaneText(PANE_CAMERA_FPS), QStringLiteral("0.0 fps"));
        app.Shot("live");
        StopTestVideoDevices();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return paneRate(PANE_DISPLAY_FPS) == 0.0; }, 5000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS));
        app.Shot("stopped");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, LivePathE2e,
                         ::testing::ValuesIn(FirstUnderThreadSanitizer(std::vector<LIVECASE>{
                             {"Japanese", LiveLanguage::Japanese}, {"English", LiveLanguage::English}})),
                         [](const ::testing::TestParamInfo<LIVECASE>& info) { return info.param.Name; });

}  // namespace

// Two cameras side by side, as a user runs them: both chosen in the
// start-up picker with two-camera mode, a distance measured on camera 1
// drawn on camera 2 through the "Measure" link, the zoom of both windows
// moved together through the "Scale" link, and both recording at once into
// one folder with "_1" and "_2" names. Once per language.
#include "app/AppMessages.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/LoginSet.h"
#include "dialogs/OptionSet2CamDlg.h"
#include "dialogs/OptionSetDlg.h"
#include "dialogs/OptionSetSaveDlg.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/E2eNavigator.h"
#include "tests/e2e/E2eOptions.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Sanitized.h"
#include "tests/support/VideoReader.h"
#include "tests/support/Watchdog.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kLiveE2eTwoCameraJ5Kind = 9;
constexpr int32_t kLiveE2eTwoCameraWidth = 640;
constexpr int32_t kLiveE2eTwoCameraHeight = 512;
constexpr int32_t kTwoCameraItemZoom = 3;

struct TWOCAMERACASE {
    const char* Name;
    LiveLanguage Language;
};

void PrintTo(const TWOCAMERACASE& c, std::ostream* out)
{
    *out << c.Name;
}

class TwoCameraPathE2e : public ::testing::TestWithParam<TWOCAMERACASE> {};

bool Live(const CImageDlg& window)
{
    return CLiveE2eApp::ShownSequence(window) > 0;
}

// Both heads in the picker: two-camera mode, the first for camera 1, the
// second for camera 2.
void PickBothHeads(CLiveE2eApp& app)
{
    app.SetPickerAnswer([](CLoginSet& picker) {
        picker.m_TwoCamera->click();
        picker.m_List1->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        picker.m_List2->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
        picker.m_Start->click();
    });
}

TEST_P(TwoCameraPathE2e, MeasureLinkZoomLinkAndRecordingBoth)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CLiveE2eApp app("twocam", GetParam().Language, {kLiveE2eTwoCameraJ5Kind, 2, kLiveE2eTwoCameraWidth, kLiveE2eTwoCameraHeight, 20});
    for (const char16_t* section : {u"Camera1", u"Camera2"}) {
        app.WriteSetting(section, u"Size.EH", QString::number(kLiveE2eTwoCameraWidth));
        app.WriteSetting(section, u"Size.EV", QString::number(kLiveE2eTwoCameraHeight));
    }
    PickBothHeads(app);
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 2);
        ASSERT_EQ(theApp.m_TwoCameraMode, 1);
        CImageDlg& first = main.m_ImageDlg[0];
        CImageDlg& second = main.m_ImageDlg[1];
        ASSERT_TRUE(second.IsCreated());
        ASSERT_TRUE(second.isVisible());
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return Live(first) && Live(second); }));
        app.Shot("opened");

        // Measurement and zoom linked, AVI recordings, in the options.
        ChangeOptions(main, [](COptionSetDlg& dialog) {
            dialog.m_2CamDlg->m_Links[LINK_MEASURE]->setChecked(true);
            dialog.m_2CamDlg->m_Links[LINK_SCALE]->setChecked(true);
            dialog.m_SaveDlg->m_RecordFormat->setCurrentIndex(RECORD_AVI - 1);
        });
        ASSERT_EQ(theApp.m_LinkFlags[LINK_MEASURE], 1);
        ASSERT_EQ(theApp.m_LinkFlags[LINK_SCALE], 1);

        // The zoom item moves both windows' zoom together.
        const int32_t zoom = theApp.m_Zoom[0];
        app.ClickItem(kTwoCameraItemZoom);
        EXPECT_NE(theApp.m_Zoom[0], zoom);
        EXPECT_EQ(theApp.m_Zoom[1], theApp.m_Zoom[0]);
        while (theApp.m_Zoom[0] != 50)
            app.ClickItem(kTwoCameraItemZoom);
        app.Pump(50);
        EXPECT_DOUBLE_EQ(first.GetZoomFactor(), 0.5);
        EXPECT_DOUBLE_EQ(second.GetZoomFactor(), 0.5);
        app.Shot("zoomed");

        // A distance placed on camera 1 ...
        app.ClickItem(ITEM_LENGTH);
        app.ClickImage(first, 100, 300);
        app.ClickImage(first, 500, 300);
        ASSERT_EQ(theApp.m_MeasureChain.m_Count, 1);
        // ... is drawn on camera 2 as well: the line crosses its picture.
        const auto lineShown = [&](const CImageDlg& window) {
            return CLiveE2eApp::ShownColor(window, 300, 300) != CLiveE2eApp::ShownColor(window, 300, 360);
        };
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return lineShown(first) && lineShown(second); }));
        app.Shot("measured");

        // Both record at once into the one folder.
        const QDateTime clickedFrom = QDateTime::currentDateTime();
        app.ClickItem(ITEM_RECORD);
        const QDateTime clickedTo = QDateTime::currentDateTime();
        EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 1);
        EXPECT_EQ(theApp.m_Camera[1].m_Recording.load(), 1);
        app.Shot("recording");
        app.Pump(1500);
        // A slow display (as under the sanitizers) writes fewer frames in that time.
        EXPECT_TRUE(CLiveE2eApp::WaitFor([] {
            return theApp.m_Camera[0].m_AviWriter.GetTotalFrames() >= 10 &&
                   theApp.m_Camera[1].m_AviWriter.GetTotalFrames() >= 10;
        }));
        app.ClickItem(ITEM_RECORD);
        EXPECT_EQ(theApp.m_Camera[0].m_Recording.load(), 0);
        EXPECT_EQ(theApp.m_Camera[1].m_Recording.load(), 0);
        const std::vector<std::string> videos = CLiveE2eApp::FilesIn(app.Work().Path(), "[0-9]{14}_[12]\\.avi");
        ASSERT_EQ(videos.size(), 2u);
        // Each window stamps its start, to the second, during the click.
        const auto started = [](const std::string& name) {
            return QDateTime::fromString(QString::fromStdString(name.substr(0, 14)), "yyyyMMddHHmmss");
        };
        const QDateTime fromSecond = clickedFrom.addMSecs(-clickedFrom.time().msec());
        for (const std::string& name : videos) {
            ASSERT_TRUE(started(name).isValid()) << name;
            EXPECT_TRUE(started(name) >= fromSecond && started(name) <= clickedTo)
                << name << " not stamped between " << qPrintable(clickedFrom.toString(Qt::ISODateWithMs)) << " and "
                << qPrintable(clickedTo.toString(Qt::ISODateWithMs));
        }
        EXPECT_EQ(videos[0].substr(14, 2), "_1");
        EXPECT_EQ(videos[1].substr(14, 2), "_2");
        for (const std::string& name : videos) {
            const VIDEOCONTENT video = ReadVideoFile(app.Work() / name, "BGR");
            ASSERT_TRUE(video.Ok) << name << ": " << video.Error;
            EXPECT_EQ(video.Width, kLiveE2eTwoCameraWidth) << name;
            EXPECT_GE(video.Frames.size(), 10u) << name;
        }
    });
}

// Camera 2's window shows an opened file while camera 1 is started live
// again from the panel: the file stays, drawn from the window's still under
// its lock while the other window remakes its rings.
TEST(TwoCameraPathE2eStill, LiveStartLeavesTheOtherWindowsOpenedFile)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    constexpr int32_t width = kLiveE2eTwoCameraWidth, height = kLiveE2eTwoCameraHeight;
    CLiveE2eApp app("twocamstill", LiveLanguage::English, {kLiveE2eTwoCameraJ5Kind, 2, width, height, 20});
    for (const char16_t* section : {u"Camera1", u"Camera2"}) {
        app.WriteSetting(section, u"Size.EH", QString::number(width));
        app.WriteSetting(section, u"Size.EV", QString::number(height));
    }
    PickBothHeads(app);
    app.Run([&](CMainDlg& main) {
        CImageDlg& first = main.m_ImageDlg[0];
        CImageDlg& second = main.m_ImageDlg[1];
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return Live(first) && Live(second); }));
        const std::string file = app.Work() / "opened.bmp";
        const CDibImage picture = MakePattern(64, 48, 8, 8);
        ASSERT_TRUE(SaveImageFile(FromUtf8(file).c_str(), &picture, 90, 8, 1));
        ASSERT_EQ(second.OpenImageFile(FromUtf8(file).c_str()), 1);
        ASSERT_EQ(theApp.m_Camera[1].m_CaptureMode.load(), CAPTURE_STILL);

        // The window repaints all the time the start runs.
        QTimer repaint;
        QObject::connect(&repaint, &QTimer::timeout, &second, [&] { second.repaint(); });
        repaint.start(1);
        const int64_t before = CLiveE2eApp::ShownSequence(first);
        app.ClickItem(ITEM_LIVE);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ShownSequence(first) > before; }));
        repaint.stop();

        EXPECT_EQ(theApp.m_Camera[1].m_CaptureMode.load(), CAPTURE_STILL);
        CDibImage still;
        {
            second.m_Still.CopyTo(still);
        }
        CDibImage opened;
        ASSERT_TRUE(LoadImageFile(FromUtf8(file).c_str(), &opened, 8, 0));
        ASSERT_EQ(still.m_Width, 64);
        ASSERT_EQ(still.m_Height, 48);
        for (int32_t y = 0; y < 48; ++y)
            ASSERT_EQ(std::memcmp(still.Row(y), opened.Row(y), 64), 0) << "row " << y;
    });
}

// Both heads started, the divider dragged so that window 1 shows its whole
// picture and window 2 part of it, no window clicked: the navigator shows
// camera 1, the one the camera pane names, with its frame around window 1's
// view, whichever window's start came last.
class TwoCameraPathE2eStart : public ::testing::TestWithParam<TWOCAMERACASE> {};

void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A drag of the divider between the two windows by dx, as a user's.
void DragDivider(CMainDlg& main, int dx)
{
    const QRect left = main.m_ImageDlg[0].geometry();
    const QRect right = main.m_ImageDlg[1].geometry();
    const QPoint from((left.right() + right.left()) / 2, left.center().y());
    SendMouse(&main, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        SendMouse(&main, QEvent::MouseMove, from + QPoint(dx * i / 4, 0), Qt::NoButton, Qt::LeftButton);
    SendMouse(&main, QEvent::MouseButtonRelease, from + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
}

TEST_P(TwoCameraPathE2eStart, NavigatorShowsTheActiveCamera)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    constexpr int32_t width = kLiveE2eTwoCameraWidth, height = kLiveE2eTwoCameraHeight;
    CLiveE2eApp app("twocamstart", GetParam().Language, {kLiveE2eTwoCameraJ5Kind, 2, width, height, 20});
    for (const char16_t* section : {u"Camera1", u"Camera2"}) {
        app.WriteSetting(section, u"Size.EH", QString::number(width));
        app.WriteSetting(section, u"Size.EV", QString::number(height));
    }
    PickBothHeads(app);
    app.Run([&](CMainDlg& main) {
        CImageDlg& first = main.m_ImageDlg[0];
        CImageDlg& second = main.m_ImageDlg[1];
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return Live(first) && Live(second); }));
        // Camera 1 shows a lit scene, camera 2 its head's own level.
        theApp.m_Camera[0].SetExposureTime(40);
        theApp.m_Camera[0].SetGlobalGain(5);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ShownLevel(first) == 200; }))
            << CLiveE2eApp::ShownLevel(first);
        ASSERT_NE(CLiveE2eApp::ShownLevel(second), 200);
        EXPECT_EQ(main.m_StatusBar->PaneText(PANE_CAMERA), "Cam1");

        DragDivider(main, width - first.width() + 60);
        RECT whole = {}, part = {};
        first.GetVisibleRect(&whole);
        second.GetVisibleRect(&part);
        ASSERT_EQ(whole.right - whole.left, width);
        ASSERT_LT(part.right - part.left, width * 3 / 4);
        EXPECT_TRUE(WaitForNavigatorPicture(main, first));
        EXPECT_EQ(main.m_StatusBar->PaneText(PANE_CAMERA), "Cam1");
        app.Shot("started");
    });
}

// The navigator follows the window a click chooses: camera 2's window,
// chosen, opens a file as the strip opens it (the main window is sent its
// path) and keeps it at its depth, and the navigator shows it as the window
// does (16-bit samples reduced alike); a click on camera 1's window turns
// the navigator to its live picture, a click on camera 2's back to the file.
struct TWOCAMERAFILECASE {
    int32_t Bits;
    const char* File;
    LiveLanguage Language;
};

void PrintTo(const TWOCAMERAFILECASE& c, std::ostream* out)
{
    *out << c.Bits << "-bit " << c.File;
}

class TwoCameraPathE2eNavigator : public ::testing::TestWithParam<TWOCAMERAFILECASE> {};

TEST_P(TwoCameraPathE2eNavigator, FollowsTheChosenWindow)
{
    const TWOCAMERAFILECASE& c = GetParam();
    CWatchdog watchdog(std::chrono::seconds(60));
    constexpr int32_t width = kLiveE2eTwoCameraWidth, height = kLiveE2eTwoCameraHeight;
    CLiveE2eApp app("twocamnav" + std::to_string(c.Bits), c.Language,
                    {kLiveE2eTwoCameraJ5Kind, 2, width, height, 20});
    for (const char16_t* section : {u"Camera1", u"Camera2"}) {
        app.WriteSetting(section, u"Size.EH", QString::number(width));
        app.WriteSetting(section, u"Size.EV", QString::number(height));
    }
    PickBothHeads(app);
    const std::u16string file = FromUtf8(app.Work() / c.File);
    {
        const CDibImage picture = MakeNavigatorPicture(c.Bits, 160, 120);
        ASSERT_TRUE(SaveImageFile(file.c_str(), &picture, 90, c.Bits == 16 ? 16 : 8, 1));
    }
    app.Run([&](CMainDlg& main) {
        CImageDlg& first = main.m_ImageDlg[0];
        CImageDlg& second = main.m_ImageDlg[1];
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return Live(first) && Live(second); }));
        // Camera 1 shows a lit scene (its image settings' exposure and gain).
        theApp.m_Camera[0].SetExposureTime(40);
        theApp.m_Camera[0].SetGlobalGain(5);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ShownLevel(first) == 200; }))
            << CLiveE2eApp::ShownLevel(first);
        app.ClickImage(second, 100, 100);
        ASSERT_EQ(theApp.m_ActiveCamera, 1);
        SendMessageW(theApp.m_pMainWnd, WM_OPEN_IMAGE_FILE, 0, LPARAM(file.c_str()));
        ASSERT_EQ(theApp.m_Camera[1].m_CaptureMode.load(), CAPTURE_STILL);
        EXPECT_EQ(second.m_Still.Copy().m_BitCount, c.Bits);
        EXPECT_TRUE(NavigatorShowsPicture(main, second));
        app.Shot("opened");

        app.ClickImage(first, 100, 100);
        EXPECT_TRUE(WaitForNavigatorPicture(main, first));
        app.ClickImage(second, 50, 50);
        EXPECT_TRUE(NavigatorShowsPicture(main, second));
        app.Shot("clicked");
    });
}

INSTANTIATE_TEST_SUITE_P(Depths, TwoCameraPathE2eNavigator,
                         ::testing::Values(TWOCAMERAFILECASE{8, "grey.png", LiveLanguage::Japanese},
                                           TWOCAMERAFILECASE{16, "deep.tif", LiveLanguage::English},
                                           TWOCAMERAFILECASE{24, "colour.bmp", LiveLanguage::Japanese}),
                         [](const ::testing::TestParamInfo<TWOCAMERAFILECASE>& info) {
                             return std::to_string(info.param.Bits) + "bit";
                         });

INSTANTIATE_TEST_SUITE_P(Languages, TwoCameraPathE2eStart,
                         ::testing::ValuesIn(FirstUnderThreadSanitizer(std::vector<TWOCAMERACASE>{
                             {"Japanese", LiveLanguage::Japanese}, {"English", LiveLanguage::English}})),
                         [](const ::testing::TestParamInfo<TWOCAMERACASE>& info) { return info.param.Name; });

INSTANTIATE_TEST_SUITE_P(Languages, TwoCameraPathE2e,
                         ::testing::ValuesIn(FirstUnderThreadSanitizer(std::vector<TWOCAMERACASE>{
                             {"Japanese", LiveLanguage::Japanese}, {"English", LiveLanguage::English}})),
                         [](const ::testing::TestParamInfo<TWOCAMERACASE>& info) { return info.param.Name; });

}  // namespace

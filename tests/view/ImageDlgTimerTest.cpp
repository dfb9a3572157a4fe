// The image window's timer service and its housekeeping tick: Windows timer
// semantics, the probe that restarts a lost camera once it is present again,
// the clean-up of closed profile windows, and the mask requests served after
// every tick.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "platform/WideText.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/SimDiskModels.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/TempFolder.h"
#include "tests/view/MaskFixtures.h"
#include "tests/view/TimerTestSupport.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

class ImageDlgTimerTest : public TimerTestBase {
protected:
    void TearDown() override
    {
        while (theApp.m_ProfileList.Count() > 0)
            theApp.m_ProfileList.RemoveLast();
        TimerTestBase::TearDown();
    }
    size_t Restarts() { return Received(WM_RESTART_CAMERA).size(); }
};

}  // namespace

TEST_F(ImageDlgTimerTest, SettingAnArmedTimerRestartsItWithinWindowsLimits)
{
    CImageDlg window;
    EXPECT_EQ(window.TimerPeriod(TIMER_SLIDESHOW), 0u);  // never armed
    window.KillTimer(TIMER_SLIDESHOW);                   // killing it is harmless
    struct CASE {
        uint32_t Asked;
        uint32_t Armed;
    } cases[] = {{300, 300}, {500, 500}, {10, 10}, {9, 10}, {0, 10}, {0xFFFFFFFFu, 0x7FFFFFFFu}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Asked);
        window.SetTimer(TIMER_SLIDESHOW, c.Asked);
        EXPECT_EQ(window.TimerPeriod(TIMER_SLIDESHOW), c.Armed);
    }
    window.KillTimer(TIMER_SLIDESHOW);
    EXPECT_EQ(window.TimerPeriod(TIMER_SLIDESHOW), 0u);
    // Each id is its own timer.
    window.SetTimer(TIMER_FPS, 1000);
    window.SetTimer(TIMER_OVERHEAT, 300000);
    window.KillTimer(TIMER_FPS);
    EXPECT_EQ(window.TimerPeriod(TIMER_FPS), 0u);
    EXPECT_EQ(window.TimerPeriod(TIMER_OVERHEAT), 300000u);
}

TEST_F(ImageDlgTimerTest, ProbeRestartsALiveCameraOnlyWhenEveryConditionHolds)
{
    struct CASE {
        const char* Name;
        int32_t TwoCameras;
        int32_t Kind;
        int32_t Mode;
        int32_t RunFlag;
        int32_t Watch;
        int Event;  // 0 none, 1 pending, 2 signalled
        int32_t Devices;
        size_t Restarts;
    } cases[] = {
        {"all met", 0, 19, CAPTURE_LIVE, RUN_STOPPED, 1, 0, 1, 1},
        {"two devices", 0, 3, CAPTURE_LIVE, RUN_STOPPED, 1, 0, 2, 1},
        {"two-camera mode", 1, 19, CAPTURE_LIVE, RUN_STOPPED, 1, 0, 1, 0},
        {"kind without probe", 0, 25, CAPTURE_LIVE, RUN_STOPPED, 1, 0, 1, 0},
        {"kind without a model row", 0, 36, CAPTURE_LIVE, RUN_STOPPED, 1, 0, 1, 0},
        {"stopped", 0, 19, CAPTURE_STOPPED, RUN_STOPPED, 1, 0, 1, 0},
        {"still file", 0, 19, CAPTURE_STILL, RUN_STOPPED, 1, 0, 1, 0},
        {"capture thread running", 0, 19, CAPTURE_LIVE, RUN_RUNNING, 1, 0, 1, 0},
        {"no watch", 0, 19, CAPTURE_LIVE, RUN_STOPPED, 0, 0, 1, 0},
        {"start pending", 0, 19, CAPTURE_LIVE, RUN_STOPPED, 1, 1, 1, 0},
        {"start signalled", 0, 19, CAPTURE_LIVE, RUN_STOPPED, 1, 2, 1, 0},
        {"device absent", 0, 19, CAPTURE_LIVE, RUN_STOPPED, 1, 0, 0, 0},
    };
    CCameraContext& camera = theApp.m_Camera[0];
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Name);
        m_Main.Clear();
        theApp.m_TwoCameraMode = c.TwoCameras;
        camera.m_Kind = c.Kind;
        camera.m_CaptureMode = c.Mode;
        CImageDlg window;
        window.m_RunFlags[RUNFLAG_CAPTURE] = c.RunFlag;
        window.m_ReconnectWatch = c.Watch;
        if (c.Event)
            window.m_StartEvent.store(std::make_shared<CEvent>(true, c.Event == 2));
        std::vector<std::u16string> asked;
        window.m_CountPresentDevices = [&](const char16_t* name) {
            asked.emplace_back(name);
            return c.Devices;
        };
        window.OnTimer(TIMER_HOUSEKEEPING);
        EXPECT_EQ(Restarts(), c.Restarts);
        if (c.Restarts) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], c.Kind == 19 ? u"Q26REDE-TEC" : u"Zorvik RADUVA-Y26ZELT");
        }
        EXPECT_EQ(window.TimerPeriod(TIMER_HOUSEKEEPING), HOUSEKEEPING_PERIOD);
    }
}

// A kind without a friendly name is looked for by its unit as its family
// shows it: the disk camera by a disk reading as the camera, in live and
// in triggered capture alike.
TEST_F(ImageDlgTimerTest, ProbeLooksForADiskCameraByADiskReadingAsTheCamera)
{
    CTempFolder folder;
    CSimDiskLister disks(folder.Path());
    disks.AddUserDisk();
    disks.AddCamera("QP32", SimDiskModelOfKind(CAMKIND_QP32_USB3, 10));
    CCameraContext& camera = theApp.m_Camera[0];
    ASSERT_EQ(camera.CreateSdkObject(CAMKIND_QP32_USB3, 0), 1);
    camera.m_Device = 0;
    CImageDlg window;
    window.m_RunFlags[RUNFLAG_CAPTURE] = RUN_STOPPED;
    window.m_ReconnectWatch = 1;
    window.m_CountPresentDevices = [](const char16_t*) { return 1; };  // not asked
    for (const int32_t mode : {CAPTURE_LIVE, CAPTURE_TRIGGER}) {
        SCOPED_TRACE(mode);
        camera.m_CaptureMode = mode;
        disks.Disk(1).Unplug();
        m_Main.Clear();
        window.OnTimer(TIMER_HOUSEKEEPING);
        EXPECT_EQ(Restarts(), 0u);
        disks.Replug(1);
        window.OnTimer(TIMER_HOUSEKEEPING);
        EXPECT_EQ(Restarts(), 1u);
    }
    ResetTimerCamera(camera);  // the camera lets its disk go before the disks do
}

// The ROIC head's board shows only as a serial port, never by the model's
// friendly name: the head is looked for by its board's port, which comes
// back under a new name after a replug.
TEST_F(ImageDlgTimerTest, ProbeLooksForTheRoicHeadByItsBoardsPort)
{
    CRoicPorts ports({});
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = CAMKIND_QK75REDE_ROIC;
    camera.m_Device = 0;
    camera.m_CaptureMode = CAPTURE_LIVE;
    CImageDlg window;
    window.m_RunFlags[RUNFLAG_CAPTURE] = RUN_STOPPED;
    window.m_ReconnectWatch = 1;
    bool askedByName = false;
    window.m_CountPresentDevices = [&](const char16_t*) {
        askedByName = true;
        return 1;
    };
    window.OnTimer(TIMER_HOUSEKEEPING);
    EXPECT_EQ(Restarts(), 0u);
    ports.SetPorts({"/dev/ttyACM1"});
    window.OnTimer(TIMER_HOUSEKEEPING);
    EXPECT_EQ(Restarts(), 1u);
    EXPECT_FALSE(askedByName);
}

TEST_F(ImageDlgTimerTest, WithoutDiscoveryNoDeviceIsPresent)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = 19;
    camera.m_CaptureMode = CAPTURE_LIVE;
    CImageDlg window;
    window.m_ReconnectWatch = 1;
    window.OnTimer(TIMER_HOUSEKEEPING);
    EXPECT_EQ(Restarts(), 0u);
}

TEST_F(ImageDlgTimerTest, ClosedProfileWindowsAreDestroyedAndTheirLinesDropped)
{
    CProfileList& list = theApp.m_ProfileList;
    // Each entry: its window (none, shown, hidden) and whether it was closed.
    struct ENTRY {
        const char* Name;
        int Window;  // 0 none, 1 shown, 2 hidden
        int32_t Closed;
        bool Stays;
    } entries[] = {
        {"closed", 2, 1, false},        {"no window", 0, 1, true}, {"shown", 1, 1, true},
        {"hidden, not closed", 2, 0, true}, {"closed too", 2, 1, false},
    };
    std::vector<QPointer<QWidget>> windows;
    for (const ENTRY& e : entries) {
        PROFILEENTRY* entry = list.At(list.Append());
        entry->x0 = int32_t(windows.size());
        entry->Closed = e.Closed;
        QWidget* window = e.Window ? new QWidget : nullptr;
        if (e.Window == 1)
            window->show();
        entry->Window = window;
        windows.emplace_back(window);
    }
    CImageDlg window;
    window.OnTimer(TIMER_HOUSEKEEPING);

    std::vector<int32_t> left;
    for (int32_t i = 0; i < list.Count(); ++i)
        left.push_back(list.At(i)->x0);
    EXPECT_EQ(left, (std::vector<int32_t>{1, 2, 3}));  // in their order, moved down
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(entries[i].Name);
        if (entries[i].Window) {
            EXPECT_EQ(windows[i].isNull(), !entries[i].Stays);
        }
    }
    for (QPointer<QWidget>& w : windows)
        delete w.data();
}

TEST_F(ImageDlgTimerTest, MaskSaveRequestIsServedAfterATickOfAnyTimer)
{
    CCameraContext& camera = theApp.m_Camera[0];
    CImageDlg window;
    // A registration request belongs to the capture thread: ticks leave it.
    camera.m_MaskFilterMode = 1;
    window.OnTimer(TIMER_FPS);
    EXPECT_EQ(camera.m_MaskFilterMode.load(), 1);

    // The save asks for a path; cancelling it still ends the request.
    camera.m_MaskFilterMode = 3;
    FILEDIALOGSEEN seen;
    AnswerFileDialogWhenShown(QString(), &seen);
    window.SetTimer(TIMER_FPS, 10);  // the real timer this time
    ASSERT_TRUE(QTest::qWaitFor([&] { return camera.m_MaskFilterMode.load() == 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.shown; }, 5000));
    EXPECT_EQ(seen.title, theApp.LoadText(3232));
    window.KillTimer(TIMER_FPS);
}

TEST_F(ImageDlgTimerTest, MaskLoadRequestOpensTheChooserAndLoadsTheFile)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = CAMKIND_Y42ZELT;
    const int32_t width = camera.GetDefaultWidth();
    const int32_t height = camera.GetDefaultHeight();
    CTempFolder folder;
    DEFECTMASK sets[2];
    MakeReferences(sets, width, height, 7);
    const std::u16string path = FromUtf8(folder / "chosen.msk");
    ASSERT_EQ(WriteMaskFile(path.c_str(), sets), 1);

    CImageDlg window;
    camera.m_MaskFilterMode = 4;
    FILEDIALOGSEEN seen;
    AnswerFileDialogWhenShown(QString::fromStdU16String(path), &seen);
    window.OnTimer(TIMER_OVERHEAT);
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, theApp.LoadText(3131));
    EXPECT_EQ(camera.m_MaskFilterMode.load(), 0);
    EXPECT_EQ(std::u16string(TextView(camera.m_MaskFile)), path);
    DEFECTMASK expected[2];
    ASSERT_EQ(ReadMaskFile(path.c_str(), width, height, camera.GetSensorBitDepth(), expected), 1);
    EXPECT_EQ(Bytes(window.m_Masks[1].BrightFrame), Bytes(expected[1].BrightFrame));
}

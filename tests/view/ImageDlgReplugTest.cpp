// An image window whose camera is unplugged and plugged in again, with the
// window's housekeeping tick (driven by the test) probing for it and a main
// window that restarts the camera when asked: the window shows the camera
// lost and keeps no thread waiting on it, keeps looking for it through
// refused and failed starts, opens it again when it is back and gives it
// its exposure and gain again, and once it runs again treats its stops and
// starts as ordinary ones.
#include "app/AppMessages.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/view/CaptureFixtures.h"
#include "tests/view/ReplugCameras.h"
#include "tests/view/ThumbnailTestSupport.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kReplugWidth = 64;
constexpr int32_t kReplugHeight = 48;
// Frames that show a camera streaming.
constexpr int64_t kStreamingFrames = 3;

// The main window as far as a lost camera goes: the probe's
// WM_RESTART_CAMERA starts the window's capture again, as the main window's
// live start does (here at once, on the user-interface thread).
class CRestartingMain : public CMessageRecorder {
public:
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        CMessageRecorder::OnAppMessage(message, wParam, lParam);
        if (message == WM_RESTART_CAMERA && m_Window)
            m_Starts.push_back(m_Window->StartCapture());
        return 1;
    }

    CImageDlg* m_Window = nullptr;
    std::vector<int> m_Starts;  // what each restart's start answered
};

struct REPLUGFAMILY {
    const char* Name;
    int32_t Kind;
    CReplugCamera* (*Install)(CCameraContext& context, int32_t kind);
};

void PrintTo(const REPLUGFAMILY& family, std::ostream* out)
{
    *out << family.Name;
}

CReplugCamera* InstallReplugDisk(CCameraContext& context, int32_t kind)
{
    return InstallInto<CReplugDiskCamera>(context, context.m_pUsb3Disk, kind);
}

CReplugCamera* InstallReplugUsb2(CCameraContext& context, int32_t kind)
{
    return InstallInto<CReplugUsb2Camera>(context, context.m_pUsb2, kind);
}

const REPLUGFAMILY kReplugFamilies[] = {
    // Looked for by a disk reading as the camera; its driver knows the disk went.
    {"Disk", CAMKIND_QP32_USB3, InstallReplugDisk},
    // Looked for by its model's name on the bus; its driver says nothing.
    {"Usb2", CAMKIND_Q75REDE_KEZ, InstallReplugUsb2},
};

class ImageDlgReplug : public CaptureWindowTest, public ::testing::WithParamInterface<REPLUGFAMILY> {
protected:
    void SetUp() override
    {
        CaptureWindowTest::SetUp();
        m_SavedMain = theApp.m_pMainWnd;
        theApp.m_pMainWnd = &m_Main;
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        m_Camera = GetParam().Install(Camera(), GetParam().Kind);
        SIMCAMERA& unit = m_Camera->Simulated();
        unit.source.SetSize(kReplugWidth, kReplugHeight);
        unit.source.SetDepth(8);
        SetFrameSettings(kReplugWidth, kReplugHeight);
        m_Main.m_Window = m_Window.get();
        m_Window->m_ReconnectWatch = 1;
        m_Window->m_CountPresentDevices = [&unit](const char16_t*) { return unit.Present(0) ? 1 : 0; };
        Watch(&m_Camera->Recorder());
    }
    void TearDown() override
    {
        m_Main.m_Window = nullptr;
        CaptureWindowTest::TearDown();
        theApp.m_pMainWnd = m_SavedMain;
    }

    int64_t Frames() const { return m_Window->m_CaptureCount.load(); }
    // The level at the centre of the newest frame, once the window's
    // threads have ended.
    int32_t NewestLevel() const
    {
        const int64_t count = m_Window->m_CaptureCount.load();
        if (count == 0 || m_Window->m_SlotCount <= 0)
            return -1;
        const CDibImage& image = m_Window->m_DisplayImage[(count - 1) % m_Window->m_SlotCount];
        return image.IsEmpty() ? -1 : image.Row(image.m_Height / 2)[image.m_Width / 2];
    }
    bool Capturing() const { return m_Window->m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_STOPPED; }
    size_t Restarts() const { return m_Main.m_Starts.size(); }

    // Waits for frames newer than those the window has now.
    ::testing::AssertionResult FramesCome(const std::string& what)
    {
        const int64_t from = Frames();
        return Await([&] { return Frames() >= from + kStreamingFrames; }, what,
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
    // The camera streaming into the window.
    ::testing::AssertionResult StartStreaming()
    {
        const int answer = m_Window->StartCapture();
        if (answer != 1)
            return ::testing::AssertionFailure() << "the first start answered " << answer;
        return FramesCome("the camera's first frames");
    }
    // Unplugs the camera and waits for the window's capture thread to end on it.
    ::testing::AssertionResult Unplug()
    {
        m_Camera->Unplug();
        return Await([&] { return !Capturing(); }, "the capture thread to end on the unplugged camera",
                     [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }
    // One housekeeping tick as the window's timer gives it; the timer the
    // tick arms again is stopped, so that only the test ticks.
    void Tick()
    {
        m_Window->OnTimer(TIMER_HOUSEKEEPING);
        m_Window->KillTimer(TIMER_HOUSEKEEPING);
    }
    // The camera streaming, then unplugged.
    void StreamAndUnplug()
    {
        ASSERT_TRUE(StartStreaming());
        ASSERT_TRUE(Unplug());
    }
    // The lost camera plugged in again with its first start refused, and
    // restarted once by the probe.
    void RefuseTheFirstRestart()
    {
        Tick();
        ASSERT_EQ(Restarts(), 0u) << "a restart while the camera was away";
        m_Camera->Replug(1);
        Tick();
        ASSERT_EQ(m_Main.m_Starts, std::vector<int>{0}) << "the restart's answer, the camera refusing its start";
    }

    CRestartingMain m_Main;
    QPointer<QWidget> m_SavedMain;
    CReplugCamera* m_Camera = nullptr;
};

// The disk family alone: its driver tells the window that its disk went.
class ImageDlgDiskReplug : public ImageDlgReplug {};

std::string FamilyName(const ::testing::TestParamInfo<REPLUGFAMILY>& info)
{
    return info.param.Name;
}

}  // namespace

// The capture thread ends on the unplugged camera; the window keeps its
// live mode and reads no rate. A start the camera refuses when it shows up
// again leaves no thread of the window waiting for its frames.
TEST_P(ImageDlgReplug, AStartRefusedAfterALossLeavesNoThreadWaitingOnTheCamera)
{
    ASSERT_NO_FATAL_FAILURE(StreamAndUnplug());
    m_Window->OnTimer(TIMER_FPS);
    EXPECT_EQ(std::u16string(TextView(m_Window->m_CameraRateText)), u"0.0 fps");
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);

    ASSERT_NO_FATAL_FAILURE(RefuseTheFirstRestart());
    for (int32_t f = 0; f < RUNFLAG_COUNT; ++f)
        EXPECT_EQ(m_Window->m_RunFlags[f].load(), RUN_STOPPED) << "thread " << f << " after the refused start";
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);
    m_Window->OnTimer(TIMER_FPS);
    EXPECT_EQ(std::u16string(TextView(m_Window->m_CameraRateText)), u"0.0 fps");
}

// After a refused start the probe looks again, and the next start runs.
TEST_P(ImageDlgReplug, AfterARefusedStartTheProbeLooksAgainAndTheCameraComesBack)
{
    ASSERT_NO_FATAL_FAILURE(StreamAndUnplug());
    ASSERT_NO_FATAL_FAILURE(RefuseTheFirstRestart());
    Tick();
    ASSERT_EQ(Restarts(), 2u) << "the probe looking again after the refused start";
    ASSERT_EQ(m_Main.m_Starts.back(), 1) << "the second restart";
    ASSERT_TRUE(FramesCome("frames after the camera came back"));
}

// The link to the unit went with it: the window opens the camera again
// before it starts it.
TEST_P(ImageDlgReplug, ACameraBackAfterALossIsOpenedAgainBeforeItStarts)
{
    ASSERT_NO_FATAL_FAILURE(StreamAndUnplug());
    m_Camera->Replug();
    m_Camera->Recorder().ClearCalls();
    Tick();
    ASSERT_EQ(m_Main.m_Starts, std::vector<int>{1}) << "the restart of the camera that came back";
    const std::vector<std::string> calls = m_Camera->Recorder().Calls();
    const auto open = std::find(calls.begin(), calls.end(), "Open(0)");
    const auto start = std::find(calls.begin(), calls.end(), "StartCapture()");
    EXPECT_LT(open, start) << "the camera opened again before its start";
    ASSERT_TRUE(FramesCome("frames from the camera opened again"));
}

// The camera comes back at its power-on exposure and gain (level 100): the
// restart gives it those of the camera record again, and the window shows
// its frames at the level they had before the loss.
TEST_P(ImageDlgReplug, ACameraBackAfterALossGetsItsExposureAndGainAgain)
{
    Camera().m_Exposure = 30;
    Camera().m_GlobalGain = 4;
    Camera().m_Gamma = 100;  // neutral tones: the frames are shown at the camera's level
    const SIMCAMERA& unit = m_Camera->Simulated();
    ASSERT_NO_FATAL_FAILURE(StreamAndUnplug());
    EXPECT_EQ(unit.source.Level(), 120u) << "the camera's level before the loss";
    const int32_t before = NewestLevel();
    m_Camera->Replug();
    Tick();
    ASSERT_EQ(m_Main.m_Starts, std::vector<int>{1}) << "the restart of the camera that came back";
    ASSERT_TRUE(FramesCome("frames after the camera came back"));
    m_Window->StopCapture();
    EXPECT_EQ(unit.source.Level(), 120u) << "the camera's level after the replug (100 at power-on)";
    EXPECT_EQ(NewestLevel(), before) << "the picture's level after the replug";
}

// A start while the camera is still away (the user's reset of the capture)
// fails, and the window goes on looking for the camera.
TEST_P(ImageDlgReplug, AStartWhileTheCameraIsAwayKeepsItLookedFor)
{
    ASSERT_NO_FATAL_FAILURE(StreamAndUnplug());
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_FALSE(Capturing());
    ASSERT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE) << "the window gave up the camera it lost";
    Tick();
    EXPECT_EQ(Restarts(), 0u) << "a restart while the camera was away";
    m_Camera->Replug();
    Tick();
    ASSERT_EQ(m_Main.m_Starts, std::vector<int>{1}) << "the probe's restart once the camera is back";
    ASSERT_TRUE(FramesCome("frames after the camera came back"));
}

// Once the camera runs again, a stop and a start open nothing again, and a
// start refused for a unit that is not there stops the window instead of
// waiting for a lost camera.
TEST_P(ImageDlgReplug, OnceTheCameraRunsAgainItsStartsAreOrdinaryOnes)
{
    ASSERT_NO_FATAL_FAILURE(StreamAndUnplug());
    m_Camera->Replug();
    Tick();
    ASSERT_EQ(m_Main.m_Starts, std::vector<int>{1}) << "the restart of the camera that came back";
    ASSERT_TRUE(FramesCome("frames after the camera came back"));

    m_Window->StopCapture();
    m_Camera->Recorder().ClearCalls();
    Camera().m_CaptureMode = CAPTURE_LIVE;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    EXPECT_EQ(m_Camera->Recorder().CountCalls("Open("), 0) << "a start after an ordinary stop opened the camera";
    ASSERT_TRUE(FramesCome("frames after an ordinary stop and start"));

    m_Window->StopCapture();
    Camera().m_Device = 1;  // a unit that is not there
    Camera().m_CaptureMode = CAPTURE_LIVE;
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED) << "a refused start taken for a lost camera";
    Tick();
    EXPECT_EQ(Restarts(), 1u) << "a restart of a camera that was never lost";
}

// A disk its driver found gone while the window was stopped is opened again
// at the window's next start, with no loss of the window's own to go by.
TEST_P(ImageDlgDiskReplug, ADiskFoundGoneWhileTheWindowWasStoppedIsOpenedAgainAtTheNextStart)
{
    ASSERT_TRUE(StartStreaming());
    m_Window->StopCapture();
    m_Camera->Unplug();
    m_Camera->Replug();
    m_Camera->Recorder().ClearCalls();
    Camera().m_CaptureMode = CAPTURE_LIVE;
    ASSERT_EQ(m_Window->StartCapture(), 1) << "the start after the replug";
    EXPECT_EQ(m_Camera->Recorder().CountCalls("Open(0)"), 1);
    ASSERT_TRUE(FramesCome("frames from the disk opened again"));
}

INSTANTIATE_TEST_SUITE_P(Families, ImageDlgReplug, ::testing::ValuesIn(kReplugFamilies), FamilyName);
INSTANTIATE_TEST_SUITE_P(Families, ImageDlgDiskReplug, ::testing::Values(kReplugFamilies[0]), FamilyName);

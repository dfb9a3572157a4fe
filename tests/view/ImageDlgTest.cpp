// The image window's structure and lifecycle: a new window's pipeline sizes,
// the cooling state it sets on its camera, the housekeeping heartbeat, Enter
// and Escape, and what destroying a window leaves of the navigator and of an
// object being placed.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/MeasureBase.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingDrivers.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace zmtest;

namespace {

// Matches the whole recorded text, name and arguments together, so "SetPeltier(1)" is not found
// when the driver was only given "SetPeltier(0)".
bool Called(const CCallRecorder& recorder, const std::string& call)
{
    // Bound once so that begin and end belong to the same sequence; a temporary would live as long
    // as the reference.
    const auto& calls = recorder.Calls();
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// theApp outlives each test, so the cameras, zoom and measuring state are put back by hand on both
// sides of a test. The navigator fields are not among them: a test that leaves a source set must
// clear it itself.
class ImageDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.ReleaseCamera();
            camera.m_Peltier = 0;
            camera.m_CaptureMode = CAPTURE_STOPPED;
        }
        theApp.m_Zoom[0] = theApp.m_Zoom[1] = 100;
        theApp.m_MeasureState = 0;
        theApp.m_ActiveMeasure = nullptr;
    }

    void TearDown() override
    {
        // The windows go first, while their cameras still have drivers and the active object still
        // exists, because destroying a window acts on both.
        m_Windows.clear();
        for (CCameraContext& camera : theApp.m_Camera)
            camera.ReleaseCamera();
        theApp.m_MeasureState = 0;
        // An object still held for editing (state 2) survives its window and is freed here. Where
        // a window has already freed it the pointer is null and the delete does nothing.
        delete theApp.m_ActiveMeasure;
        theApp.m_ActiveMeasure = nullptr;
    }

    // The camera index is set before Create, because creation already applies the cooling state to
    // that camera. The reference stays good while more windows are added, since the vector holds
    // pointers, and ends with m_Windows.clear().
    CImageDlg& NewWindow(int32_t cameraIndex = 0)
    {
        m_Windows.push_back(std::make_unique<CImageDlg>());
        CImageDlg& window = *m_Windows.back();
        window.m_CameraIndex = cameraIndex;
        window.Create(&m_Host);
        return window;
    }

    // Declared before m_Windows and so destroyed after it: a Qt parent deletes the children it
    // still has, and these windows belong to their unique_ptrs.
    QWidget m_Host;
    std::vector<std::unique_ptr<CImageDlg>> m_Windows;
};

}  // namespace

// The window is constructed but never created, so these are the constructor's own values, before
// any timer or driver call.
TEST_F(ImageDlgTest, NewWindowHasSixWorkersEighteenSlotsAndIdlePipeline)
{
    CImageDlg window;
    EXPECT_EQ(window.m_WorkerCount, 6);
    EXPECT_EQ(window.m_SlotCount, 18);
    EXPECT_EQ(window.m_CaptureCount.load(), 0);
    EXPECT_EQ(window.m_Heartbeat.load(), 0u);
    for (const auto& flag : window.m_RunFlags)
        EXPECT_EQ(flag.load(), RUN_STOPPED);
    EXPECT_EQ(window.m_TempTimerPeriod, 2000);
    EXPECT_TRUE(window.m_Still.Copy().IsEmpty());
    EXPECT_EQ(window.objectName(), "102");
    ASSERT_NE(window.PictureControl(), nullptr);
    EXPECT_EQ(window.PictureControl()->objectName(), "1000");
    for (const auto& block : g_CaptureEvents)
        for (const auto& event : block.Events)
            EXPECT_EQ(event, nullptr);
}

// The stored setting plays no part for this kind: 0, 1 and 77 all lead to the same voltage, and
// the stored value is left as it was.
TEST_F(ImageDlgTest, Kind17SetsCoolerVoltage180WhateverIsStored)
{
    for (int32_t stored : {0, 1, 77}) {
        SCOPED_TRACE(stored);
        CRecordingUsb2KEZ* model = InstallUsb2KEZ(theApp.m_Camera[0], 17);
        theApp.m_Camera[0].m_Peltier = stored;
        NewWindow();
        // Comparing the whole list also rules out any other recorded driver call during creation.
        EXPECT_EQ(model->Calls(), std::vector<std::string>{"SetPertierVoltage(180)"});
        EXPECT_EQ(theApp.m_Camera[0].m_Peltier, stored);
        // The window goes before the next round installs another model in the same camera.
        m_Windows.clear();
    }
}

// The stored setting starts at 0, so the 1 found afterwards was written by the window's creation.
TEST_F(ImageDlgTest, CooledHeadsSwitchOnStoreOneAndArmTheOverheatCheck)
{
    for (int32_t kind : {19, 21, 27}) {
        SCOPED_TRACE(kind);
        CRecordingJ5* head = InstallJ5(theApp.m_Camera[0], kind);
        theApp.m_Camera[0].m_Peltier = 0;
        CImageDlg& window = NewWindow();
        EXPECT_TRUE(Called(*head, "SetPeltier(1)"));
        // The open prefix counts calls with any argument: one in all, so the switch-on is not
        // preceded or followed by another setting.
        EXPECT_EQ(head->CountCalls("SetPeltier("), 1);
        EXPECT_EQ(theApp.m_Camera[0].m_Peltier, 1);
        // 300000 ms is five minutes.
        EXPECT_EQ(window.TimerPeriod(TIMER_OVERHEAT), 300000u);
        // These heads have a temperature sensor: the 500 ms reading.
        EXPECT_EQ(window.TimerPeriod(TIMER_TEMPERATURE), 500u);
        // Creation lowers the period from the 2000 a new window starts with.
        EXPECT_EQ(window.m_TempTimerPeriod, 500);
        m_Windows.clear();
    }
}

// The loop value is at once the head's answer, the expected number of calls and the expected
// stored setting: 0 gives no call and leaves 0, 1 gives one call and stores 1. Either way the
// temperature timer keeps its 2000 ms and no overheat check is armed.
TEST_F(ImageDlgTest, Kind14SwitchesOnOnlyWithACooler)
{
    for (int32_t available : {0, 1}) {
        SCOPED_TRACE(available);
        CRecordingJ5* head = InstallJ5(theApp.m_Camera[0], 14);
        head->SetAnswer("IsPeltierAvailable", available);
        theApp.m_Camera[0].m_Peltier = 0;
        CImageDlg& window = NewWindow();
        EXPECT_EQ(head->CountCalls("SetPeltier("), available);
        EXPECT_EQ(theApp.m_Camera[0].m_Peltier, available);
        EXPECT_EQ(window.TimerPeriod(TIMER_TEMPERATURE), 2000u);
        EXPECT_EQ(window.TimerPeriod(TIMER_OVERHEAT), 0u);
        m_Windows.clear();
    }
}

// The second camera is used, so the setting must come from the window's own camera and not from
// the first. The stored 3 is passed on unchanged.
TEST_F(ImageDlgTest, OtherKindsApplyTheStoredCoolerSetting)
{
    CRecordingJ5* head = InstallJ5(theApp.m_Camera[1], 29);
    theApp.m_Camera[1].m_Peltier = 3;
    CImageDlg& window = NewWindow(1);
    EXPECT_EQ(head->Calls().back(), "SetPeltier(3)");
    EXPECT_EQ(theApp.m_Camera[1].m_Peltier, 3);
    EXPECT_EQ(window.TimerPeriod(TIMER_OVERHEAT), 0u);
    EXPECT_EQ(window.TimerPeriod(TIMER_FPS), 1000u);
    EXPECT_EQ(window.TimerPeriod(TIMER_HOUSEKEEPING), 100u);
}

TEST_F(ImageDlgTest, HousekeepingTickStampsTheHeartbeat)
{
    {
        // The fake clock lasts for this block only, and the window made under it is cleared before
        // the block ends.
        CFakeClock clock(0);
        CImageDlg& window = NewWindow();
        window.OnTimer(TIMER_HOUSEKEEPING);
        // 0 is the heartbeat of a window that has not ticked yet, so a tick at clock 0 must store
        // something else.
        EXPECT_NE(window.m_Heartbeat.load(), 0u);  // a clock at 0 still stamps
        clock.Set(123456);
        window.OnTimer(TIMER_HOUSEKEEPING);
        EXPECT_EQ(window.m_Heartbeat.load(), 123456u);
        EXPECT_EQ(window.TimerPeriod(TIMER_HOUSEKEEPING), 100u);
        m_Windows.clear();
    }
    // The real timer does it by itself.
    CImageDlg& window = NewWindow();
    // qWaitFor runs the event loop, which lets the window's 100 ms timer fire; it gives up after 5
    // s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.m_Heartbeat.load() != 0; }, 5000));
}

TEST_F(ImageDlgTest, EnterAndEscapeKeepTheWindowOpen)
{
    // A QDialog host, because Qt closes a dialog on Escape and presses its default button on Enter
    // when the key reaches it unhandled.
    QDialog host;
    host.resize(400, 300);
    CImageDlg window;
    window.Create(&host);
    window.setGeometry(0, 0, 400, 300);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    window.setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&window, key);
        QCoreApplication::processEvents();
        EXPECT_TRUE(host.isVisible());
        EXPECT_TRUE(window.isVisible());
        // An accepted dialog would give 1. A rejected one gives 0 as an open one does, so for
        // Escape it is the visibility check that tells.
        EXPECT_EQ(host.result(), 0);
    }
}

TEST_F(ImageDlgTest, DestroyingTheSourceClearsTheNavigatorTheOtherLeavesIt)
{
    CImageDlg& first = NewWindow(0);
    CImageDlg& second = NewWindow(1);
    first.m_DisplayImage[0].CreateMemory(64, 48, 8);
    first.SetNavigatorSource(0);
    {
        // Held for the checks only and released before the next call on a window: std::mutex is
        // not recursive, so a call that takes it on this thread would hang.
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        EXPECT_EQ(theApp.m_NavigatorSource, &first);
        ASSERT_NE(theApp.m_NavigatorImage, nullptr);
        EXPECT_EQ(theApp.m_NavigatorImage->m_Width, 64);
        EXPECT_EQ(theApp.m_NavigatorImage->m_Height, 48);
        EXPECT_EQ(theApp.m_NavigatorChanged, 1);
        EXPECT_EQ(theApp.m_NavigatorValid, 1);
        // Cleared so that a later 1 could only come from a new publication.
        theApp.m_NavigatorChanged = 0;
    }
    // Again without force: nothing happens.
    first.SetNavigatorSource(0);
    EXPECT_EQ(theApp.m_NavigatorChanged, 0);

    second.OnDestroy();
    {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        EXPECT_EQ(theApp.m_NavigatorSource, &first);
        EXPECT_NE(theApp.m_NavigatorImage, nullptr);
        EXPECT_EQ(theApp.m_NavigatorChanged, 0);
    }
    first.OnDestroy();
    {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        EXPECT_EQ(theApp.m_NavigatorSource, nullptr);
        EXPECT_EQ(theApp.m_NavigatorImage, nullptr);
        // -1 marks a source that went away, as against 1 for a new picture.
        EXPECT_EQ(theApp.m_NavigatorChanged, -1);
        EXPECT_EQ(theApp.m_NavigatorValid, 0);
        EXPECT_EQ(theApp.m_NavigatorView.right, 0);
    }
    m_Windows.clear();
    // The lock outlives both windows: another source can be set under it.
    CImageDlg& third = NewWindow(0);
    EXPECT_EQ(third.SetNavigatorSource(1), 1);
    std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
    EXPECT_EQ(theApp.m_NavigatorSource, &third);
    // Emptied by hand for the next test. The guard is released at the end of the body, before
    // TearDown destroys the third window.
    theApp.m_NavigatorSource = nullptr;
    theApp.m_NavigatorImage.reset();
}

TEST_F(ImageDlgTest, AWindowNeverCreatedLeavesNoSourceBehind)
{
    {
        // Neither Create nor OnDestroy runs here, so the destructor alone has to take the window
        // out of theApp, which would otherwise keep a dangling pointer.
        CImageDlg window;
        window.SetNavigatorSource(0);
        EXPECT_EQ(theApp.m_NavigatorSource, &window);
    }
    std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
    EXPECT_EQ(theApp.m_NavigatorSource, nullptr);
    EXPECT_EQ(theApp.m_NavigatorImage, nullptr);
}

TEST_F(ImageDlgTest, DestroyFreesAnObjectBeingPlacedOnly)
{
    CImageDlg& window = NewWindow();
    theApp.m_ActiveMeasure = new CMeasureBase;
    theApp.m_MeasureState = 2;  // held for editing: the chain owns it
    window.OnDestroy();
    EXPECT_NE(theApp.m_ActiveMeasure, nullptr);

    // The same object, spared in state 2, now counts as being placed, and a second window is
    // destroyed in state 1: it deletes the object and clears the pointer, so neither the repeated
    // destroy nor TearDown frees it twice.
    CImageDlg& other = NewWindow(1);
    theApp.m_MeasureState = 1;
    other.OnDestroy();
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);
    // A second destroy does nothing more.
    other.OnDestroy();
}

TEST_F(ImageDlgTest, DestroyStopsTheCameraAndFreesItsHistogram)
{
    CImageDlg& window = NewWindow();
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    // The camera holds the only reference to this buffer, so dropping it on destroy frees the
    // memory.
    theApp.m_Camera[0].SetHistogramBuffer(std::make_shared<HISTOGRAMBUFFER>(HISTOGRAMBUFFER{std::vector<uint32_t>(256)}));
    window.m_HistogramWork = std::make_unique<int32_t[]>(256);
    window.OnDestroy();
    EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_STOPPED);
    EXPECT_EQ(theApp.m_Camera[0].HistogramBuffer(), nullptr);
    EXPECT_EQ(window.m_HistogramWork, nullptr);
    EXPECT_EQ(window.TimerPeriod(TIMER_HOUSEKEEPING), 0u);
}

TEST_F(ImageDlgTest, FrameSizeChangedReadsTheSlotAndTheCamera)
{
    InstallJ5(theApp.m_Camera[0], 60);
    CImageDlg& window = NewWindow();
    window.m_DisplayImage[2].CreateMemory(2048, 1080, 8);
    // The slot's picture stays 2048 by 1080 throughout; only the camera's subsampling changes, and
    // that alone turns the answer from 0 to 1.
    theApp.m_Camera[0].m_SubSample = 1;
    EXPECT_EQ(window.FrameSizeChanged(2), 0);
    theApp.m_Camera[0].m_SubSample = 0;
    EXPECT_EQ(window.FrameSizeChanged(2), 1);
    // With 18 slots the valid indexes are 0 to 17. One below and one above both answer 1, as a
    // changed size does.
    EXPECT_EQ(window.FrameSizeChanged(-1), 1);
    EXPECT_EQ(window.FrameSizeChanged(18), 1);
}

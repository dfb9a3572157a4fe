// The image window's ticks that show the camera's state: the temperature
// (read from simulated heads, smoothed for the cooled ones, texts by kind),
// the frame rates, the over-temperature warning and the recording check.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "platform/SystemErrorText.h"
#include "platform/WideText.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"
#include "tests/view/TimerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

class ImageDlgTimerTicksTest : public TimerTestBase {
protected:
    void SetUp() override
    {
        TimerTestBase::SetUp();
        std::copy(std::begin(theApp.m_Caption), std::end(theApp.m_Caption), m_SavedCaption);
        CopyText(theApp.m_Caption, u"ZorMeasure");
    }
    void TearDown() override
    {
        std::copy(std::begin(m_SavedCaption), std::end(m_SavedCaption), theApp.m_Caption);
        TimerTestBase::TearDown();
    }
    // A simulated USB3-J5 head of kind on camera, reading `celsius`.
    static CSimJ5Camera* Head(int32_t camera, int32_t kind, double celsius = 0.0)
    {
        CSimJ5Camera* head = InstallSimJ5(theApp.m_Camera[camera], kind);
        Reads(head, celsius);
        return head;
    }
    static void Reads(CSimJ5Camera* head, double celsius)
    {
        head->SetAnswer("GetTemperature", 1);
        head->SetOutput("GetTemperature", celsius);
    }
    // One temperature tick of window with the head reading celsius; the text
    // it made.
    static std::u16string Tick(CImageDlg& window, CSimJ5Camera* head, double celsius)
    {
        Reads(head, celsius);
        window.OnTimer(TIMER_TEMPERATURE);
        return theApp.m_Camera[window.m_CameraIndex & 1].m_SensorTempText;
    }
    // The status texts posted to pane so far.
    std::vector<std::u16string> Pane(WPARAM pane)
    {
        std::vector<std::u16string> texts;
        for (const auto& m : Received(WM_SET_STATUS_TEXT))
            if (m.wParam == pane)
                texts.push_back(m.text);
        return texts;
    }

    char16_t m_SavedCaption[std::size(theApp.m_Caption)] = {};
};

}  // namespace

TEST_F(ImageDlgTimerTicksTest, CooledHeadShowsTheFirstElevenReadingsAsRead)
{
    CSimJ5Camera* head = Head(0, 19);
    theApp.m_Camera[0].m_Peltier = 1;
    CImageDlg window;
    const double readings[11] = {20, 20, 20, 20, 50, 20, 20, 20, 20, 20, 80};
    for (double t : readings)
        EXPECT_EQ(ToUtf8(Tick(window, head, t)), QString::asprintf("%.1f \u00B0C", t).toStdString());
    // The clean-up took 50 (2 sigma = 18 around 23) as 23: the mean is 20.3,
    // and 36 is 15.7 away from it.
    EXPECT_EQ(ToUtf8(Tick(window, head, 36.0)), "20.3 \u00B0C");
    EXPECT_DOUBLE_EQ(theApp.m_Camera[0].m_SensorTemp, 20.3);
}

TEST_F(ImageDlgTimerTicksTest, CooledHeadReplacesAReadingFifteenAwayByTheMean)
{
    for (double twelfth : {35.0, 34.5}) {
        SCOPED_TRACE(twelfth);
        theApp.m_TempHistory.Reset();
        CSimJ5Camera* head = Head(0, 21);
        theApp.m_Camera[0].m_Peltier = 2;
        CImageDlg window;
        for (int i = 0; i < 11; ++i)
            Tick(window, head, 20.0);
        EXPECT_EQ(ToUtf8(Tick(window, head, twelfth)), twelfth == 35.0 ? "20.0 \u00B0C" : "34.5 \u00B0C");
    }
}

TEST_F(ImageDlgTimerTicksTest, ReadingsWithoutTheHistoryOrNotANumber)
{
    // The cooler off: readings stand as read.
    CSimJ5Camera* head = Head(0, 19);
    CImageDlg window;
    for (int i = 0; i < 11; ++i)
        Tick(window, head, 20.0);
    EXPECT_EQ(ToUtf8(Tick(window, head, 60.0)), "60.0 \u00B0C");
    EXPECT_EQ(theApp.m_TempHistory.Index(), 0);

    // A reading that is no number, or none at all, leaves the value and the
    // history as they were.
    theApp.m_Camera[0].m_Peltier = 1;
    for (int i = 0; i < 3; ++i)
        Tick(window, head, 21.0);
    const int32_t index = theApp.m_TempHistory.Index();
    EXPECT_EQ(ToUtf8(Tick(window, head, std::nan(""))), "21.0 \u00B0C");
    EXPECT_EQ(ToUtf8(Tick(window, head, INFINITY)), "21.0 \u00B0C");
    head->SetAnswer("GetTemperature", 0);
    head->SetOutput("GetTemperature", 30.0);
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_SensorTempText), "21.0 \u00B0C");
    EXPECT_EQ(theApp.m_TempHistory.Index(), index);
}

TEST_F(ImageDlgTimerTicksTest, Kind14ReadsOnlyWithTheCoolerOn)
{
    CSimJ5Camera* head = Head(0, 14, 12.34);
    CImageDlg window;
    theApp.m_Camera[0].m_SensorTempText = u"old";
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(theApp.m_Camera[0].m_SensorTempText, u"");
    EXPECT_EQ(head->CountCalls("GetTemperature("), 0);
    EXPECT_EQ(Pane(6), std::vector<std::u16string>{u""});

    theApp.m_Camera[0].m_Peltier = 1;
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_SensorTempText), "12.3 \u00B0C");
    EXPECT_EQ(head->CountCalls("GetTemperature("), 1);
}

TEST_F(ImageDlgTimerTicksTest, TemperatureTextsByKind)
{
    struct CASE {
        int32_t Kind;
        int32_t SensorAvailable;  // the head's answer when the kind asks it
        int32_t OffsetAvailable;
        int32_t Peltier;
        const char* Text;
        const char* Caption;  // "" when the caption is left alone
    } cases[] = {
        {20, 1, 1, 1, "", ""},                   // no text whatever is read
        {26, 1, 0, 0, "", ""},
        {27, 0, 0, 1, "36.5 \u00B0C", "ZorMeasure [Peltier]ON"},
        {31, 0, 0, 0, "36.5 \u00B0C", "ZorMeasure [Peltier]OFF"},
        {29, 0, 1, 0, "38.0 \u00B0C", ""},       // sensor always there; the offset added
        {29, 0, 0, 0, "36.5 \u00B0C", ""},
        {9, 1, 0, 0, "36.5 \u00B0C", ""},        // the head says it has a sensor
        {9, 0, 1, 0, "", ""},                    // the head has none
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Kind);
        m_Main.setWindowTitle(QString());
        CSimJ5Camera* head = Head(0, c.Kind, 36.5);
        head->SetAnswer("IsTemperatureAvailable", c.SensorAvailable);
        head->SetAnswer("IsSensorTempOffsetAvailable", c.OffsetAvailable);
        theApp.m_Camera[0].m_Peltier = c.Peltier;
        theApp.m_Camera[0].m_SensorTempOffset = 1.5;
        CImageDlg window;
        window.OnTimer(TIMER_TEMPERATURE);
        EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_SensorTempText), c.Text);
        EXPECT_EQ(ToUtf8(Pane(6).back()), c.Text);
        EXPECT_EQ(m_Main.windowTitle().toStdString(), c.Caption);
        EXPECT_DOUBLE_EQ(theApp.m_Camera[0].m_SensorTemp, 36.5);  // stored without the offset
    }
}

TEST_F(ImageDlgTimerTicksTest, Kind22ReadsItsBoardAndShowsNothing)
{
    CSimUsb2Camera* camera = InstallSimUsb2(theApp.m_Camera[0], 22);
    camera->SetAnswer("GetSensorTemperature", 1);
    camera->SetOutput("GetSensorTemperature", -10.25);
    CImageDlg window;
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_DOUBLE_EQ(theApp.m_Camera[0].m_SensorTemp, -10.25);
    EXPECT_EQ(theApp.m_Camera[0].m_SensorTempText, u"");
}

TEST_F(ImageDlgTimerTicksTest, FpgaTemperatureOfTheHeadsThatReportIt)
{
    CSimJ5Camera* head = Head(0, 29, 30.0);
    head->SetAnswer("IsFpgaTemperatureAvailable", 1);
    head->SetAnswer("GetFpgaTemperature", 1);
    head->SetOutput("GetFpgaTemperature", 41.23456);
    CImageDlg window;
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_FpgaTempText), "41.235 \u00B0C");
    // Not read this time: the last value stays.
    head->SetAnswer("GetFpgaTemperature", 0);
    head->SetOutput("GetFpgaTemperature", 99.0);
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(ToUtf8(theApp.m_Camera[0].m_FpgaTempText), "41.235 \u00B0C");
    // A head without one empties the text.
    head->SetAnswer("IsFpgaTemperatureAvailable", 0);
    window.OnTimer(TIMER_TEMPERATURE);
    EXPECT_EQ(theApp.m_Camera[0].m_FpgaTempText, u"");
}

TEST_F(ImageDlgTimerTicksTest, OnlyTheActiveCamerasWindowPostsItsPanes)
{
    theApp.m_TwoCameraMode = 1;
    CSimJ5Camera* first = Head(0, 29, 36.5);
    CSimJ5Camera* second = Head(1, 29, 50.0);
    first->SetAnswer("GetMeasuredFrameRate", 29.97);
    second->SetAnswer("GetMeasuredFrameRate", 5.0);
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_LIVE;
    CFakeClock clock(50000);
    CImageDlg windows[2];
    windows[1].m_CameraIndex = 1;
    for (CImageDlg& window : windows) {
        // Drawing at 12.34 frames a second, the last frame just drawn.
        window.m_DisplayFps = 12.34;
        window.m_LastDrawnTick = clock.Now();
        window.m_RunFlags[RUNFLAG_CAPTURE] = RUN_RUNNING;
        window.m_TempTimerPeriod = 500;
        window.OnTimer(TIMER_TEMPERATURE);
        window.OnTimer(TIMER_FPS);
    }
    EXPECT_EQ(Pane(6), (std::vector<std::u16string>{FromUtf8("36.5 \u00B0C")}));
    EXPECT_EQ(Pane(7), (std::vector<std::u16string>{u"12.3 fps"}));
    EXPECT_EQ(Pane(8), (std::vector<std::u16string>{u"30.0 fps"}));
    EXPECT_EQ(std::u16string(TextView(windows[0].m_DisplayRateText)), u"12.3 fps");
    // The other window re-armed without reading.
    EXPECT_EQ(second->CountCalls("GetTemperature("), 0);
    EXPECT_EQ(theApp.m_Camera[1].m_SensorTempText, u"");
    EXPECT_EQ(windows[1].TimerPeriod(TIMER_TEMPERATURE), 500u);
    EXPECT_EQ(windows[0].TimerPeriod(TIMER_TEMPERATURE), 500u);

    // Two seconds on, a frame still drawn keeps the rate shown.
    clock.Advance(2000);
    windows[0].OnTimer(TIMER_FPS);
    EXPECT_EQ(Pane(7).back(), u"12.3 fps");
    // The camera lost (the pipeline has ended): nothing is drawn any more,
    // and neither the last display rate nor the camera's last rate is shown
    // as if it still sent frames.
    windows[0].m_RunFlags[RUNFLAG_CAPTURE] = RUN_STOPPED;
    clock.Advance(1);
    windows[0].OnTimer(TIMER_FPS);
    EXPECT_EQ(Pane(7).back(), u"0.0 fps");
    EXPECT_EQ(Pane(8).back(), u"0.0 fps");
    windows[1].m_RunFlags[RUNFLAG_CAPTURE] = RUN_STOPPED;

    // Not live: both rate panes are emptied.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
    windows[0].OnTimer(TIMER_FPS);
    EXPECT_EQ(Pane(7).back(), u"");
    EXPECT_EQ(Pane(8).back(), u"");
    EXPECT_EQ(std::u16string(TextView(windows[0].m_CameraRateText)), u"");
}

TEST_F(ImageDlgTimerTicksTest, OverTemperatureWarnsAtTwentyAndRepeatsForCooledHeads)
{
    struct CASE {
        int32_t Kind;
        double Celsius;
        size_t Boxes;
        uint32_t Rearmed;
    } cases[] = {
        {19, 20.0, 1, 600000}, {19, 19.9, 0, 600000}, {21, 25.0, 1, 600000},
        {27, 20.0, 1, 600000}, {31, 19.0, 0, 600000}, {14, 30.0, 1, 0},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Kind);
        CMessageBoxRecorder boxes;
        InstallSimJ5(theApp.m_Camera[0], c.Kind);
        theApp.m_Camera[0].m_SensorTemp = c.Celsius;
        CImageDlg window;
        window.SetTimer(TIMER_OVERHEAT, OVERHEAT_FIRST_PERIOD);
        window.OnTimer(TIMER_OVERHEAT);
        ASSERT_EQ(boxes.Count(), c.Boxes);
        if (c.Boxes) {
            const MESSAGEBOXCALL box = boxes.Calls()[0];
            EXPECT_EQ(box.text, theApp.LoadText(3257).replace("%d", "20"));
            EXPECT_TRUE(box.text.contains("20"));
            EXPECT_EQ(box.type & 0xF0, MB_ICONEXCLAMATION);
        }
        EXPECT_EQ(window.TimerPeriod(TIMER_OVERHEAT), c.Rearmed);
    }
}

TEST_F(ImageDlgTimerTicksTest, RecordingCheckStopsAFailedRecording)
{
    struct CASE {
        int32_t Error;
        bool Box;
    } cases[] = {{0, false}, {ENOSPC, true}, {987654, false}};
    CCameraContext& camera = theApp.m_Camera[0];
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Error);
        m_Main.Clear();
        CMessageBoxRecorder boxes;
        CImageDlg window;
        camera.m_Recording = 1;
        window.SetTimer(TIMER_RECORD_CHECK, CImageDlg::RECORD_CHECK_PERIOD);
        // Nothing failed: the check goes on.
        window.OnTimer(TIMER_RECORD_CHECK);
        EXPECT_EQ(window.TimerPeriod(TIMER_RECORD_CHECK), 500u);
        camera.m_RecordFailed = 1;
        camera.m_RecordError = c.Error;
        window.OnTimer(TIMER_RECORD_CHECK);
        // The stop names this window's camera: a toggle would also reach
        // the other window in two-camera mode.
        const auto stops = Received(WM_STOP_RECORDING);
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].wParam, WPARAM(0));
        EXPECT_TRUE(Received(WM_TOGGLE_RECORDING).empty());
        EXPECT_EQ(camera.m_RecordFailed.load(), 0);
        EXPECT_EQ(camera.m_RecordError.load(), 0);
        EXPECT_EQ(window.TimerPeriod(TIMER_RECORD_CHECK), 0u);
        ASSERT_EQ(boxes.Count(), c.Box ? 1u : 0u);
        if (c.Box) {
            const uint16_t language = theApp.m_Language == 1 ? LANGID_ENGLISH_US : LANGID_JAPANESE;
            const QString reason = QString::fromStdU16String(SystemErrorText(ENOSPC, language));
            ASSERT_FALSE(reason.isEmpty());
            EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3190).replace("%s", reason));
        }
        camera.m_Recording = 0;
    }
}

// The order in which a capture start launches the window's threads and a stop
// ends them, in one log with the calls the camera receives: after the camera
// is armed, the workers from the highest number down, the display thread and
// the capture thread; on the stop the display thread, the workers from 0 up,
// the trigger switched off, the capture thread, and the camera's capture.
#include "tests/view/CaptureFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kImageDlgCaptureOrderJ5Kind = 50;

// A USB3-J5 camera whose log also receives the window's thread starts and
// joins, so that both can be read in one order.
class CThreadLoggingJ5 : public CQuietTriggerJ5 {
public:
    void Note(const CImageDlg*, int32_t thread, int32_t started)
    {
        const char* what = started ? "Start" : "Join";
        if (thread == RUNFLAG_CAPTURE)
            Reply((std::string(what) + "CaptureThread").c_str());
        else if (thread == RUNFLAG_DISPLAY)
            Reply((std::string(what) + "DisplayThread").c_str());
        else
            Reply((std::string(what) + "Worker").c_str(), thread - RUNFLAG_WORKER0);
    }
};

CThreadLoggingJ5* g_Logged = nullptr;

void LogThread(const CImageDlg* window, int32_t thread, int32_t started)
{
    if (g_Logged)
        g_Logged->Note(window, thread, started);
}

// The calls of the log that tell the order: thread starts and joins, the
// trigger, and the camera's capture start and stop.
std::vector<std::string> OrderOf(const std::vector<std::string>& calls)
{
    static const char* const kKept[] = {"StartWorker(", "StartDisplayThread(", "StartCaptureThread(",
                                        "JoinWorker(",  "JoinDisplayThread(",  "JoinCaptureThread(",
                                        "SetExtTrigger(", "StartCapture(0)",   "StopCapture("};
    std::vector<std::string> kept;
    for (const std::string& call : calls)
        for (const char* prefix : kKept)
            if (call.rfind(prefix, 0) == 0) {
                kept.push_back(call);
                break;
            }
    return kept;
}

class ImageDlgCaptureOrder : public CaptureWindowTest {
protected:
    void SetUp() override
    {
        CaptureWindowTest::SetUp();
        CImageDlg::s_PipelineThreadTrace.store(&LogThread);
    }
    void TearDown() override
    {
        CaptureWindowTest::TearDown();
        CImageDlg::s_PipelineThreadTrace.store(nullptr);
        g_Logged = nullptr;
    }
};

}  // namespace

TEST_F(ImageDlgCaptureOrder, ThreadsStartAfterTheCameraAndStopBeforeIt)
{
    struct CASE {
        int32_t mode;
        int32_t width, height;
        int32_t workers;  // by the frame's size
    };
    const CASE cases[] = {
        {CAPTURE_LIVE, 64, 48, 6},
        {CAPTURE_TRIGGER, 64, 48, 6},
        {CAPTURE_TRIGGER, 3842, 2604, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.width << " x " << c.height);
        ResetCaptureCamera();
        m_Window = std::make_unique<CImageDlg>();
        CThreadLoggingJ5* sim = SetUpJ5CameraOf<CThreadLoggingJ5>(kImageDlgCaptureOrderJ5Kind, c.width, c.height);
        g_Logged = sim;
        Camera().m_CaptureMode = c.mode;
        Watch(sim);
        ASSERT_EQ(m_Window->StartCapture(), 1);
        if (c.mode == CAPTURE_LIVE) {
            ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() >= 3; }));
        }
        m_Window->StopCapture();

        std::vector<std::string> expected;
        if (c.mode == CAPTURE_LIVE)
            expected = {"SetExtTrigger(0, 1)", "StartCapture(0)"};
        else
            expected = {"SetExtTrigger(1, 0)"};
        for (int32_t k = c.workers - 1; k >= 0; --k)
            expected.push_back("StartWorker(" + std::to_string(k) + ")");
        expected.insert(expected.end(), {"StartDisplayThread()", "StartCaptureThread()", "JoinDisplayThread()"});
        for (int32_t k = 0; k < c.workers; ++k)
            expected.push_back("JoinWorker(" + std::to_string(k) + ")");
        expected.insert(expected.end(), {"SetExtTrigger(0, 0)", "JoinCaptureThread()", "StopCapture(0)"});
        EXPECT_EQ(OrderOf(sim->Calls()), expected);
        EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);

        // The pump and the watchdog reach the window: they go first.
        m_Watchdog.reset();
        m_Pump.reset();
        m_Window.reset();
        g_Logged = nullptr;
    }
}

TEST_F(ImageDlgCaptureOrder, ThreadsThatEndedByThemselvesAreJoinedInTheSameOrder)
{
    CThreadLoggingJ5* sim = SetUpJ5CameraOf<CThreadLoggingJ5>(kImageDlgCaptureOrderJ5Kind, 64, 48);
    g_Logged = sim;
    Watch(sim);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() >= 1; }));
    // The camera goes away: the live loop clears every run flag and the
    // threads end without a stop.
    sim->Unplug();
    ASSERT_TRUE(WaitUntil([&] { return m_Window->m_RunFlags[RUNFLAG_CAPTURE].load() == RUN_STOPPED; }));
    sim->ClearCalls();
    m_Window->StopCapture();
    std::vector<std::string> expected = {"JoinDisplayThread()"};
    for (int32_t k = 0; k < 6; ++k)
        expected.push_back("JoinWorker(" + std::to_string(k) + ")");
    expected.insert(expected.end(), {"SetExtTrigger(0, 0)", "JoinCaptureThread()", "StopCapture(0)"});
    EXPECT_EQ(OrderOf(sim->Calls()), expected);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
}

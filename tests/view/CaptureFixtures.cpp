/*
 * Puts a simulated camera and an image window into a known state for each capture test, and takes
 * them down again. The camera record belongs to the global application object, so its settings
 * outlive a test; the fixture therefore resets it both before the window is made and after it is
 * gone. While a test runs, a pump thread stamps the window's heartbeat and a watchdog can print
 * the pipeline state. Both reach into the window, so they must end before it does.
 */
#include "tests/view/CaptureFixtures.h"

#include "platform/TickCount.h"

#include <QCoreApplication>
#include <QTest>

#include <sstream>

namespace zmtest {

int32_t CQuietTriggerJ5::StartCapture(int32_t mode)
{
    // Only mode 2 gets the silent trigger; any other mode starts as the base simulator does.
    if (mode != 2)
        return CSimJ5Camera::StartCapture(mode);
    Reply("StartCapture", mode);
    // A start waits for a new trigger: a frame the source made while the
    // last stop left trigger mode (to end its wait) belongs to that run.
    seen = source.Sequence();
    source.SetTriggerMode(true);
    source.Start();
    return 1;
}

int32_t CStuckTriggerJ5::SetExtTrigger(int32_t mode, int32_t option)
{
    // The base class is not called, and the answer depends on the mode alone: 0 for mode 0,
    // otherwise 1.
    Reply("SetExtTrigger", mode, option);
    return mode == 0 ? 0 : 1;
}

int32_t CPulsedUsb2::StartCapture()
{
    source.SetTriggerMode(true);
    return CSimUsb2Camera::StartCapture();
}

CHeartbeatPump::CHeartbeatPump(CImageDlg& window)
{
    m_Thread = std::thread([this, &window] {
        while (!m_Stop.load()) {
            const uint32_t now = GetTickCount();
            // A tick count of exactly 0, possible when the 32-bit counter wraps, is stored as 1,
            // so the pump never writes 0.
            window.m_Heartbeat = now != 0 ? now : 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
}

CHeartbeatPump::~CHeartbeatPump()
{
    // The flag must be set before the join, or the loop would never end; the join then waits for
    // at most about one 20 ms sleep.
    m_Stop = true;
    m_Thread.join();
}

std::string PipelineReport(const CImageDlg& window, const CCallRecorder* camera)
{
    std::ostringstream out;
    out << "run flags:";
    for (const auto& flag : window.m_RunFlags)
        out << ' ' << flag.load();
    out << "\ncapture count " << window.m_CaptureCount.load() << ", capture slot " << window.m_CaptureSlot.load()
        << ", display slot " << window.m_DisplaySlot.load() << ", heartbeat " << window.m_Heartbeat.load()
        << ", save pause " << window.m_SavePause.load() << "\nslot readers:";
    for (const auto& readers : window.m_SlotReaders)
        out << ' ' << readers.load();
    if (camera) {
        const std::vector<std::string> calls = camera->Calls();
        out << "\nlast camera calls:";
        // With 15 calls the loop starts at 3 and prints the last 12. The size test comes first
        // because 5 - 12 would wrap in size_t.
        for (size_t i = calls.size() > 12 ? calls.size() - 12 : 0; i < calls.size(); ++i)
            out << "\n  " << calls[i];
    }
    return out.str();
}

bool WaitUntil(const std::function<bool()>& condition, int ms)
{
    return QTest::qWaitFor(condition, ms);
}

void ResetCaptureCamera()
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.ReleaseCamera();
    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.m_Type = 0;
    camera.m_Device = 0;
    camera.m_SizeEH = camera.m_SizeEV = camera.m_SizeEHS = camera.m_SizeEVS = 0;
    camera.m_Color = 0;
    camera.m_SubSample = 0;
    camera.m_Timer = 0;
    camera.m_Clock = 0;
    camera.m_MirrorV = camera.m_MirrorH = 0;
    camera.m_LongExpFlg = 0;
    camera.m_LongExpTime = 0;
    camera.m_CameraCorrectionOn = 0;
    camera.m_DotFilterOn = 0;
    camera.m_FilterOn = 0;
    camera.m_MaskFilterMode = 0;
    camera.m_MaskChanged = 0;
    camera.m_MaskFile[0] = 0;
    camera.m_DatFile[0] = 0;
    camera.m_HistogramAuto = 0;
    camera.m_HistogramMax = 0;
    camera.m_AILevel = 0;
    camera.m_AutoIris = 0;
    camera.m_Exposure = 0;
    camera.m_GlobalGain = 0;
    camera.m_Gamma = 0;
    for (int32_t& v : camera.m_HistRegion)
        v = 0;
    camera.SetHistogramBuffer(nullptr);
    theApp.m_Save.IntervalRunning = 0;
}

void SetFrameSettings(int32_t width, int32_t height)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_SizeEH = width;
    camera.m_SizeEV = height;
    camera.m_CaptureMode = CAPTURE_LIVE;
}

CSimJ5Camera* SetUpJ5Camera(int32_t kind, int32_t width, int32_t height)
{
    return SetUpJ5CameraOf<CSimJ5Camera>(kind, width, height);
}

CSimUsb2Camera* SetUpUsb2Camera(int32_t kind, int32_t width, int32_t height)
{
    CCameraContext& camera = theApp.m_Camera[0];
    CSimUsb2Camera* sim = InstallSimUsb2(camera, kind);
    sim->source.SetSize(width, height);
    sim->source.SetDepth(8);
    SetFrameSettings(width, height);
    return sim;
}

void CaptureWindowTest::SetUp()
{
    ResetCaptureCamera();
    m_Window = std::make_unique<CImageDlg>();
}

void CaptureWindowTest::TearDown()
{
    // The heartbeat is still being stamped while the capture stops.
    if (m_Window)
        m_Window->StopCapture();
    m_Watchdog.reset();
    m_Pump.reset();
    m_Window.reset();
    QCoreApplication::processEvents();
    ResetCaptureCamera();
}

void CaptureWindowTest::Watch(const CCallRecorder* camera, bool pump, std::chrono::seconds limit)
{
    if (pump)
        m_Pump = std::make_unique<CHeartbeatPump>(*m_Window);
    // The report uses both raw pointers later, so the window and a non-null camera must outlive
    // the watchdog.
    CImageDlg* window = m_Window.get();
    m_Watchdog = std::make_unique<CWatchdog>(limit, [window, camera] { return PipelineReport(*window, camera); });
}

}  // namespace zmtest

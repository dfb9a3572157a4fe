#pragma once
// Image windows capturing from simulated cameras: the camera record set up
// for a small frame, a heartbeat that the test keeps fresh, waits with a
// deadline, and the pipeline state for a watchdog's report.
#include "app/ZurazuzApp.h"
#include "tests/support/SimCameras.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zmtest {

// A USB3-J5 camera whose external trigger never fires: a triggered frame
// wait runs to its time-out unless the trigger is switched off.
class CQuietTriggerJ5 : public CSimJ5Camera {
public:
    int32_t StartCapture(int32_t mode) override;
};

// A USB3-J5 head that cannot leave triggered mode: switching the trigger
// off answers 0.
class CStuckTriggerJ5 : public CSimJ5Camera {
public:
    int32_t SetExtTrigger(int32_t mode, int32_t option) override;
};

// A USB2 camera fed by a pulse generator: one frame per Trigger() of the
// test, in live mode too, so the test sets the scene (or the clock) before
// each frame.
class CPulsedUsb2 : public CSimUsb2Camera {
public:
    int32_t StartCapture() override;
};

// Installs camera 0's simulator of class T for kind, set up as
// SetUpJ5Camera does.
template <class T>
T* SetUpJ5CameraOf(int32_t kind, int32_t width, int32_t height);

// Stamps the window's heartbeat every 20 ms while it lives, as the
// housekeeping timer does.
class CHeartbeatPump {
public:
    explicit CHeartbeatPump(CImageDlg& window);
    ~CHeartbeatPump();
    CHeartbeatPump(const CHeartbeatPump&) = delete;
    CHeartbeatPump& operator=(const CHeartbeatPump&) = delete;

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// Run flags, counters and the last calls of the camera, for a watchdog.
std::string PipelineReport(const CImageDlg& window, const CCallRecorder* camera);

// Polls condition until it holds or ms pass, processing the events of the
// user-interface thread meanwhile.
bool WaitUntil(const std::function<bool()>& condition, int ms = 10000);

// The settings of camera 0 that the capture tests change, back to their
// neutral values, the camera released.
void ResetCaptureCamera();

// "Size.EH" x "Size.EV" of camera 0, live mode.
void SetFrameSettings(int32_t width, int32_t height);

// Camera 0 set up for a frame of width x height: the kind's simulator
// installed with that frame size, unit 0 present and open, "Color" 0,
// live mode.
CSimJ5Camera* SetUpJ5Camera(int32_t kind, int32_t width, int32_t height);
template <class T>
T* SetUpJ5CameraOf(int32_t kind, int32_t width, int32_t height)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.ReleaseCamera();
    T* sim = InstallInto<T>(camera, camera.m_pJ5, kind);
    sim->source.SetSize(width, height);
    sim->source.SetDepth(8);
    sim->SetAnswer("SetROI", 1);
    SetFrameSettings(width, height);
    return sim;
}
CSimUsb2Camera* SetUpUsb2Camera(int32_t kind, int32_t width, int32_t height);

// One image window on camera 0 with its heartbeat and a watchdog whose
// report names the pipeline's state.
class CaptureWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    CCameraContext& Camera() { return theApp.m_Camera[0]; }
    // Starts the watchdog and (with pump) the heartbeat; `camera` is the
    // simulator whose calls the report shows.
    void Watch(const CCallRecorder* camera, bool pump = true, std::chrono::seconds limit = std::chrono::seconds(90));

    std::unique_ptr<CImageDlg> m_Window;
    std::unique_ptr<CHeartbeatPump> m_Pump;
    std::unique_ptr<CWatchdog> m_Watchdog;
};

}  // namespace zmtest

/*
 * Builds a window's image rings and runs its worker and display threads against them, with no
 * capture thread. PrepareRings comes first, because CPipelineThreads takes the number of workers
 * from the window. The threads then work on the frames a test publishes until Stop lowers the run
 * flags and joins them. CRecordingTool puts itself in the global tool pointer and logs its calls
 * under its own lock, so a test can read them while workers run.
 */
#include "tests/view/PipelineFixtures.h"

#include "app/ZurazuzApp.h"

#include <chrono>
#include <cstring>

namespace zmtest {

std::string FirstPixelDifference(const CDibImage& a, const CDibImage& b)
{
    if (a.m_Width != b.m_Width || a.m_Height != b.m_Height || a.m_BitCount != b.m_BitCount)
        return "layouts differ";
    const size_t rowBytes = size_t(a.m_Width) * a.BytesPerPixel();
    // Only the pixel bytes of a row count, so 64 pixels of 16 bits compare 128 bytes and any
    // padding after them is ignored.
    for (int32_t y = 0; y < a.m_Height; ++y)
        if (std::memcmp(a.Row(y), b.Row(y), rowBytes) != 0)
            return "memory row " + std::to_string(y);
    return "";
}

void HideOverlays()
{
    theApp.m_Scale.ShowCAL = theApp.m_Scale.ShowScale = 0;
    theApp.m_Target.ShowCircle = theApp.m_Target.ShowCrossLine = 0;
}

void NeutralProcessing(CCameraContext& camera)
{
    camera.DestroySdkObject();
    camera.m_Contrast = camera.m_Sharpness = camera.m_Brightness = 0;
    camera.m_Hue = camera.m_Saturation = 0;
    camera.m_BayerRGain = camera.m_BayerGGain = camera.m_BayerBGain = 100;
    camera.m_BayerAutoWB = 0;
    camera.m_BayerArea = 0;
    camera.m_HistogramFlg = 0;
    camera.m_RawImage = 0;
    // Published last, so that the values set above are the ones handed on.
    camera.PublishFrameSettings();
}

void FillImage(CDibImage& image, int32_t value)
{
    for (int32_t row = 0; row < image.m_Height; ++row) {
        uint8_t* p = image.Row(row);
        if (image.m_BitCount == 16) {
            // Samples are written one by one because memset repeats a single byte: 0x1234 would
            // become 0x3434.
            for (int32_t x = 0; x < image.m_Width; ++x)
                reinterpret_cast<uint16_t*>(p)[x] = uint16_t(value);
        } else {
            std::memset(p, value, size_t(image.m_Width) * image.BytesPerPixel());
        }
    }
}

void PrepareRings(CImageDlg& window, int32_t color, int32_t width, int32_t height, int32_t workers)
{
    window.m_WorkerCount = workers;
    window.m_SlotCount = workers * 3;
    // Every slot gets its images, also those past m_SlotCount; workers * 3 must not exceed
    // RING_SLOT_COUNT, or slots in use would be left without one.
    for (int32_t n = 0; n < RING_SLOT_COUNT; ++n) {
        window.m_DisplayImage[n].Create(width, height, color == 2 ? 24 : 8);
        if (color == 1)
            window.m_DataImage[n].Create(width, height, 16);
        else if (color == 2)
            window.m_DataImage[n].Create(width, height, 8);
        else
            window.m_DataImage[n].Destroy();
    }
    window.m_Still.Replace(color == 1 ? window.m_DataImage[0] : window.m_DisplayImage[0]);
    window.m_CaptureCount = 0;
    window.m_CaptureSlot = 0;
    window.ResetProcessedFrame();
    theApp.m_Camera[window.m_CameraIndex & 1].PublishFrameSettings();
}

CPipelineThreads::CPipelineThreads(CImageDlg& window, bool display) : m_Window(window)
{
    // The flags are raised before any thread starts, so that no loop finds itself already stopped.
    for (int32_t flag = RUNFLAG_DISPLAY; flag < RUNFLAG_COUNT; ++flag)
        window.m_RunFlags[flag] = RUN_RUNNING;
    m_Workers.resize(size_t(window.m_WorkerCount));
    // The start counter runs on from earlier threads, so the goal is relative: with 4 counted and
    // 2 workers, the wait is for 6.
    const int32_t looked = window.m_WorkersStarted.load() + window.m_WorkerCount;
    for (int32_t k = window.m_WorkerCount - 1; k >= 0; --k)
        m_Workers[size_t(k)] = std::thread([&window, k] { window.ProcessWorker(k); });
    // The ids are kept apart because a joined std::thread loses its id; WorkerId thus still
    // answers after Stop.
    for (const std::thread& worker : m_Workers)
        m_Ids.push_back(worker.get_id());
    if (display)
        m_Display = std::thread([&window] { window.DisplayLoop(); });
    // A worker skips the frame it finds at its start. Without a display
    // thread the newest processed frame's slot stays held until a newer one
    // is published, so frames captured before a worker's first look could
    // leave a capture stand-in waiting for that slot for good: the threads
    // are handed over once every worker has looked.
    const ::testing::AssertionResult started =
        Await([&] { return window.m_WorkersStarted.load() >= looked; }, "every worker's first look at the capture count");
    if (!started)
        ADD_FAILURE() << started.message();
}

CPipelineThreads::~CPipelineThreads()
{
    Stop();
}

void CPipelineThreads::Stop()
{
    // All flags drop before the first join, so the threads wind down together. A second call, such
    // as the destructor's after an explicit Stop, finds nothing joinable.
    for (int32_t flag = RUNFLAG_DISPLAY; flag < RUNFLAG_COUNT; ++flag)
        m_Window.m_RunFlags[flag] = RUN_STOPPED;
    if (m_Display.joinable())
        m_Display.join();
    for (std::thread& worker : m_Workers)
        if (worker.joinable())
            worker.join();
}

CRecordingTool::CRecordingTool()
{
    g_pMultiFocusDlg.store(this);
}

CRecordingTool::~CRecordingTool()
{
    ReleaseMultiFocusDlg();
}

void CRecordingTool::ProcessFrame(const CDibImage* frame)
{
    // The delay is spent outside the lock, so slow calls from several workers can overlap.
    if (const int32_t delay = m_Delay.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    const int32_t first = frame->m_BitCount == 16 ? reinterpret_cast<const uint16_t*>(frame->Row(0))[0]
                                                  : frame->Row(0)[0];
    std::lock_guard lock(m_Lock);
    m_Calls.push_back({std::this_thread::get_id(), first});
}

std::vector<CRecordingTool::CALL> CRecordingTool::Calls() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls;
}

size_t CRecordingTool::CallCount() const
{
    std::lock_guard lock(m_Lock);
    return m_Calls.size();
}

}  // namespace zmtest

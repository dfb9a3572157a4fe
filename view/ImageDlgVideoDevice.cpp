// CImageDlg: live capture of a video device (kind 1). The device's capture
// object calls the window with each frame on the media framework's streaming
// thread; the window copies it into its display image, turned upright into
// bottom-up rows, and processes, draws, saves and measures it there.
#include "app/ZurazuzApp.h"
#include "media/Capture.h"
#include "media/SampleCopy.h"
#include "platform/ThreadCall.h"
#include "platform/TickCount.h"
#include "view/CaptureRules.h"
#include "view/ImageDlg.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kVideoBits = 24;

// The interval save of this path has a last-save time of its own, one for
// both windows (ClaimIntervalSave).
std::atomic<uint64_t> g_VideoLastSave{0};

}  // namespace

int32_t CImageDlg::StartDirectShowCapture()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    std::lock_guard lock(m_StartStopLock);
    ++m_StartStopTurns;
    StopDirectShowCaptureLocked(camera);
    camera.OpenDevice(camera.m_Device, 1);
    if (!camera.m_pCapture || !MakeVideoImages(camera)) {
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return 0;
    }
    m_VideoCapture = camera.m_pCapture.get();
    m_VideoCapture->m_pCallback = this;
    camera.SetCaptureFormat(camera.m_SizeEHS, camera.m_SizeEVS, camera.m_SizeEH, camera.m_SizeEV,
                            camera.m_SubSample, 0, camera.m_VideoSubtype);
    // The navigator reads the window's picture: on its own thread. Posted
    // before the frames, which post from the streaming thread.
    PostToObjectThread(this, [this] {
        FollowStartInNavigator();
        update();
    });
    m_Pipeline.ResetStopEvent();
    if (camera.StartCapture() != 0) {
        StopDirectShowCaptureLocked(camera);
        camera.m_CaptureMode = CAPTURE_STOPPED;
        return 0;
    }
    return 1;
}

bool CImageDlg::MakeVideoImages(CCameraContext& camera)
{
    std::lock_guard capture(m_CaptureLock);
    const auto still = m_Still.Lock();
    m_CaptureCount = 0;
    ResetProcessedFrame();
    CDibImage& display = m_DisplayImage[m_DisplaySlot.load()];
    display.Destroy();
    m_Still.Image(still).Destroy();
    const bool made =
        camera.m_SizeEH > 0 && camera.m_SizeEV > 0 && display.Create(camera.m_SizeEH, camera.m_SizeEV, kVideoBits);
    m_Pipeline.PublishDisplaySize(m_DisplaySlot.load());
    if (!made)
        return false;
    std::memset(display.m_pBits, 0, display.ImageSize());
    return m_Still.Image(still).Copy(&display);
}

int32_t CImageDlg::StopDirectShowCapture()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    std::lock_guard lock(m_StartStopLock);
    ++m_StartStopTurns;
    return StopDirectShowCaptureLocked(camera);
}

int32_t CImageDlg::StopDirectShowCaptureLocked(CCameraContext& camera)
{
    // A "Timer" pause ends first; stopping the device then waits for the
    // streaming thread to leave the window.
    m_Pipeline.SetStopEvent();
    camera.StopCapture();
    if (camera.m_Kind == CAMKIND_DIRECTSHOW && camera.m_pCapture && camera.m_pCapture->m_pCallback == this)
        camera.m_pCapture->m_pCallback = nullptr;
    m_VideoCapture = nullptr;
    ResetDisplayRate(GetTickCount());
    return 1;
}

// ---- frames ------------------------------------------------------------------------------

int32_t CImageDlg::BufferCB(double, const uint8_t* buffer, int32_t length)
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    const int32_t slot = std::clamp(m_DisplaySlot.load(), 0, RING_SLOT_COUNT - 1);
    CDibImage& display = m_DisplayImage[slot];
    // A frame that arrives once a stop has begun is not taken.
    if (!m_VideoCapture || display.IsEmpty() || m_Pipeline.StopEventSet())
        return 0;
    // The slot's images are written and drawn under its lock, as the live
    // pipeline does (a save may process the slot whole meanwhile).
    std::unique_lock images(m_SlotImageLock[slot], std::defer_lock);
    {
        std::lock_guard capture(m_CaptureLock);
        images.lock();
        CopySampleReversed(buffer, length, m_VideoCapture->m_SampleStride, display.m_pBits, display.m_Stride,
                           display.m_Height);
        m_CaptureCount.fetch_add(1, std::memory_order_release);
    }
    ProcessFrame(slot);
    DrawComposedFrame(slot, m_CaptureCount.load());
    images.unlock();
    FinishVideoFrame(camera, slot);
    return 0;
}

void CImageDlg::StreamEnded()
{
    ResetDisplayRate(GetTickCount());
}

void CImageDlg::FinishVideoFrame(CCameraContext& camera, int32_t slot)
{
    if (std::atomic_ref<int32_t>(theApp.m_Save.IntervalRunning).load()) {
        const int32_t period = std::atomic_ref<int32_t>(theApp.m_Save.AutoSaveTimer).load();
        if (ClaimIntervalSave(g_VideoLastSave, GetTickCount(), uint32_t(std::max(period, 0))))
            SaveImage(SaveSource::Automatic);
    }
    if (CountDisplayFrame()) {
        std::lock_guard images(m_SlotImageLock[slot]);
        CopyFrameToNavigator(m_DisplayImage[slot]);
    }
    if (const int32_t timer = std::atomic_ref<int32_t>(camera.m_Timer).load(); timer > 0)
        m_Pipeline.PipelineSleep(uint32_t(timer));
}

void CImageDlg::CopyFrameToNavigator(const CDibImage& frame)
{
    WriteNavigator([&frame](CDibImage& copy) {
        if (copy.ImageSize() != frame.ImageSize())
            return false;
        std::memcpy(copy.m_pBits, frame.m_pBits, frame.ImageSize());
        return true;
    });
}

void CImageDlg::WriteNavigator(const std::function<bool(CDibImage&)>& write)
{
    std::lock_guard lock(theApp.m_NavigatorLock);
    CDibImage* copy = theApp.m_NavigatorImage.get();
    if (theApp.m_NavigatorSource != this || !copy || copy->IsEmpty() || !write(*copy))
        return;
    theApp.m_NavigatorChanged = 1;
    ++theApp.m_NavigatorRevision;
}

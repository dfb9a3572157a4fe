// CImageDlg: the processing workers, and the processing of one ring slot
// into its display image and the window's still image by the frame
// processor (view/FrameProcessor.h).
//
// Worker k owns the slots n with n mod m_WorkerCount = k and takes only the
// newest filled slot; slots overtaken before their worker looked are
// skipped. A worker holds the slot's reader count while it works on it, so
// the capture thread never refills it meanwhile, and hands the count of the
// slot it published on to the display thread. The still image is built
// in the worker's own buffer and swapped in under m_StillLock, only when no
// newer frame was published; the newest processed slot and its count move
// together, forward only.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "imaging/CpuInfo.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kProcessHeartbeatPoll = 100;

}  // namespace

void CImageDlg::ResetProcessedFrame()
{
    m_Pipeline.ResetProcessedFrame();
    m_Still.ForgetCount();
}

// ---- workers --------------------------------------------------------------------------

void CImageDlg::WaitForHeartbeat(int32_t runFlag) const
{
    while (m_Heartbeat.load() == 0 && m_RunFlags[runFlag].load(std::memory_order_acquire) != RUN_STOPPED)
        Sleep(kProcessHeartbeatPoll);
}

int32_t CImageDlg::ProcessWorker(int32_t k)
{
    if (k < 0 || k >= MAX_WORKER_COUNT)
        return 1;
    const int32_t runFlag = RUNFLAG_WORKER0 + k;
    WaitForHeartbeat(runFlag);
    int64_t taken = m_CaptureCount.load(std::memory_order_acquire);
    m_WorkersStarted.fetch_add(1);
    while (m_RunFlags[runFlag].load(std::memory_order_acquire) != RUN_STOPPED) {
        const int32_t workers = std::max(m_WorkerCount, 1);
        const int32_t slotCount = std::clamp(m_SlotCount, 1, RING_SLOT_COUNT);
        const int64_t count = m_CaptureCount.load(std::memory_order_acquire);
        // The capture thread fills slot (count - 1) mod the slot count last.
        const int32_t n = int32_t((count + slotCount - 1) % slotCount);
        if (count < taken)
            taken = count;  // a new capture run restarted the counts
        if (taken >= count || n % workers != k) {
            Sleep(1);
            continue;
        }
        taken = count;
        {
            CSlotReader reader(m_SlotReaders, n);
            if (!m_Pipeline.SlotHolds(count))
                continue;
            {
                std::lock_guard images(m_SlotImageLock[n]);
                ProcessSlot(n, count, m_Processor.WorkerStill(k));
            }
            if (m_Pipeline.PublishProcessed(count, n))
                m_Pipeline.HandOverSlot(count, n);
        }
        // Every worker counts; worker 0 measures the rate.
        m_ProcessFrames.fetch_add(1);
        if (k == 0)
            RateDue(m_ProcessFrames, m_ProcessFpsStart, m_ProcessFps, GetTickCount());
    }
    // No display thread takes a slot after the stop.
    ReleaseHandedOver();
    return 1;
}

// ---- one slot ---------------------------------------------------------------------------

CBandPool* CImageDlg::BandPoolFor(const CDibImage& image)
{
    return m_Processor.BandPoolFor(image, m_WorkerCount);
}

int32_t CImageDlg::ProcessFrame(int32_t n)
{
    if (n < 0 || n >= RING_SLOT_COUNT)
        return 0;
    // Callers other than the workers (the display thread's whole-frame
    // pass, the triggered loop, saving) process what is current: their
    // still is as new as the newest frame captured.
    CDibImage still;
    m_Still.TakeSpare(still);
    const int32_t result = ProcessSlot(n, m_CaptureCount.load(std::memory_order_acquire), still);
    m_Still.KeepSpare(still);
    return result;
}

int32_t CImageDlg::ProcessWholeFrame(int32_t n)
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (n < 0 || n >= RING_SLOT_COUNT || camera.m_CaptureMode.load() == CAPTURE_STILL ||
        std::atomic_ref<const int32_t>(camera.m_Color).load() != 2)
        return 0;
    // Only a frame demosaiced by the pipeline sets the flag; an opened file
    // clears it.
    if (m_PartialProcess.exchange(0) != 1)
        return 0;
    CDibImage still;
    m_Still.TakeSpare(still);
    const int32_t result = ProcessSlot(n, m_CaptureCount.load(std::memory_order_acquire), still, SlotPass::Whole);
    m_Still.KeepSpare(still);
    return result;
}

int32_t CImageDlg::ProcessSlot(int32_t n, int64_t count, CDibImage& still, SlotPass pass)
{
    const CFrameProcessor::SLOTIMAGES slot = {m_DisplayImage[n], m_DataImage[n], m_RawImage[n]};
    if (m_Processor.ProcessSlot(FrameJob(), slot, still, pass) != 1)
        return 0;
    m_Still.Publish(still, count, m_CaptureCount.load());
    return 1;
}

CFrameProcessor::FRAMEJOB CImageDlg::FrameJob() const
{
    return {theApp.m_Camera[m_CameraIndex & 1], m_WorkerCount, theApp.m_CpuFeatures[0]};
}

// ---- forwarded to the frame processor ------------------------------------------------------

int32_t CImageDlg::StretchHistogram(const CDibImage* src, CDibImage* dst, CDibImage* still, int32_t flip,
                                    int32_t rightAligned)
{
    return StretchHistogram(src, dst, still, flip, rightAligned, *theApp.m_Camera[m_CameraIndex & 1].FrameSettings());
}

int32_t CImageDlg::StretchHistogram(const CDibImage* src, CDibImage* dst, CDibImage* still, int32_t flip,
                                    int32_t rightAligned, const FRAMESETTINGS& settings)
{
    return CFrameProcessor::StretchHistogram(theApp.m_Camera[m_CameraIndex & 1], src, dst, still, flip,
                                             rightAligned, settings);
}

int32_t CImageDlg::GetDefectThreshold() const
{
    return CFrameProcessor::DefectThreshold(theApp.m_Camera[m_CameraIndex & 1]);
}

int32_t CImageDlg::CorrectDefectsSoftware(CDibImage* image)
{
    return CorrectDefectsSoftware(image, *theApp.m_Camera[m_CameraIndex & 1].FrameSettings());
}

int32_t CImageDlg::CorrectDefectsSoftware(CDibImage* image, const FRAMESETTINGS& settings)
{
    return m_Processor.CorrectDefectsSoftware(FrameJob(), image, settings);
}

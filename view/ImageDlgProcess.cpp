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

constexpr int32_t kSlotBits = 5;  // slot indexes 0..17 in the low bits of the processed pair
constexpr uint32_t kHeartbeatPoll = 100;

}  // namespace

// ---- the processed pair -------------------------------------------------------------

namespace {

CImageDlg::PROCESSEDFRAME Unpack(uint64_t pair)
{
    return {int64_t(pair >> kSlotBits), int32_t(pair & ((1u << kSlotBits) - 1))};
}

uint64_t Pack(int64_t count, int32_t slot)
{
    return (uint64_t(count) << kSlotBits) | uint64_t(slot);
}

}  // namespace

CImageDlg::PROCESSEDFRAME CImageDlg::GetProcessedFrame() const
{
    return Unpack(m_ProcessedPair.load(std::memory_order_acquire));
}

bool CImageDlg::IsNewer(int64_t count, int64_t than) const
{
    return count > than || than > m_CaptureCount.load(std::memory_order_acquire);
}

bool CImageDlg::PublishProcessed(int64_t count, int32_t slot)
{
    const uint64_t next = Pack(count, slot);
    uint64_t pair = m_ProcessedPair.load(std::memory_order_acquire);
    for (;;) {
        // A published count above the capture count is one of an earlier
        // capture run (the counts restart at every start): it gives way.
        if (!IsNewer(count, Unpack(pair).Count))
            return false;
        if (m_ProcessedPair.compare_exchange_weak(pair, next, std::memory_order_acq_rel))
            break;
    }
    // The single values follow the pair for the readers that take one of
    // them; each writer leaves them at the pair it last saw.
    for (;;) {
        const uint64_t seen = m_ProcessedPair.load(std::memory_order_acquire);
        const PROCESSEDFRAME frame = Unpack(seen);
        m_DisplaySlot.store(frame.Slot);
        m_ProcessedCount.store(frame.Count);
        if (m_ProcessedPair.load(std::memory_order_acquire) == seen)
            return true;
    }
}

// The capture thread refills a slot once its frame is some frame periods
// old; a worker slower than that would let it refill every processed slot
// before the display thread looked. So the worker keeps its reader count on
// the slot it published and hands it to the display thread: the newest
// processed frame can always be drawn, and the capture thread waits for it
// at most until the next one is published.
void CImageDlg::HandOverSlot(int64_t count, int32_t slot)
{
    m_SlotReaders[slot].fetch_add(1);
    const uint64_t mine = Pack(count, slot);
    uint64_t current = m_HandedOver.load(std::memory_order_acquire);
    for (;;) {
        if (current != 0 && !IsNewer(count, Unpack(current).Count)) {
            m_SlotReaders[slot].fetch_sub(1);
            return;
        }
        if (m_HandedOver.compare_exchange_weak(current, mine, std::memory_order_acq_rel))
            break;
    }
    ReleaseSlotOf(current);
}

bool CImageDlg::TakeFrameToDraw(const PROCESSEDFRAME& shown, PROCESSEDFRAME& frame)
{
    if (const uint64_t held = m_HandedOver.exchange(0, std::memory_order_acq_rel)) {
        frame = Unpack(held);
        if (IsNewer(frame.Count, shown.Count))
            return true;
        ReleaseSlotOf(held);
    }
    // A frame published but not yet handed over: taken while its slot
    // still holds it.
    frame = GetProcessedFrame();
    if (frame.Count == 0 || !IsNewer(frame.Count, shown.Count))
        return false;
    m_SlotReaders[frame.Slot].fetch_add(1);
    if (SlotHolds(frame.Count))
        return true;
    m_SlotReaders[frame.Slot].fetch_sub(1);
    return false;
}

void CImageDlg::ReleaseSlotOf(uint64_t pair)
{
    if (pair != 0)
        m_SlotReaders[Unpack(pair).Slot].fetch_sub(1);
}

void CImageDlg::ReleaseHandedOver()
{
    ReleaseSlotOf(m_HandedOver.exchange(0, std::memory_order_acq_rel));
}

void CImageDlg::ResetProcessedFrame()
{
    ReleaseHandedOver();
    m_ProcessedPair.store(0);
    m_ProcessedCount.store(0);
    m_DisplaySlot.store(0);
    m_Still.ForgetCount();
}

bool CImageDlg::SlotHolds(int64_t count) const
{
    // The frame of count c lies in slot (c - 1) mod m_SlotCount; the
    // capture thread refills that slot with frame c + m_SlotCount, which it
    // begins after it published c + m_SlotCount - 1.
    return m_CaptureCount.load() < count + m_SlotCount - 1;
}

// ---- workers --------------------------------------------------------------------------

void CImageDlg::WaitForHeartbeat(int32_t runFlag) const
{
    while (m_Heartbeat.load() == 0 && m_RunFlags[runFlag].load(std::memory_order_acquire) != RUN_STOPPED)
        Sleep(kHeartbeatPoll);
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
            if (!SlotHolds(count))
                continue;
            {
                std::lock_guard images(m_SlotImageLock[n]);
                ProcessSlot(n, count, m_Processor.WorkerStill(k));
            }
            if (PublishProcessed(count, n))
                HandOverSlot(count, n);
        }
        // Every worker counts; worker 0 measures the rate.
        m_ProcessFrames.fetch_add(1);
        if (k == 0)
            RateDue(m_ProcessFrames, m_ProcessFpsStart, m_ProcessFps);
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

// CImageDlg: the capture thread's two loops. The live loop reads each new
// frame into the current ring slot and advances it; the triggered loop
// requests each frame, reads it, processes and draws it itself.
#include "app/ZurazuzApp.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/Roic64Sdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "platform/SharedSetting.h"
#include "platform/TickCount.h"
#include "view/CaptureRules.h"
#include "view/ImageDlg.h"

#include <atomic>
#include <cstring>

namespace {

// WaitLiveFrame and WaitTriggeredFrame both test this set and the next one, so a kind added here
// changes the wait of both loops.
constexpr KindSet kUsb2WaitKinds = "3-8, 11, 12, 17, 22, 75-130";
constexpr KindSet kUsb3DiskKinds = "33-48";
constexpr KindSet kSensorDecodeKinds = "88, 111-114";
constexpr KindSet kRawColorKinds = "105, 129";

constexpr uint32_t kHeartbeatPoll = 100;
constexpr uint32_t kStalePause = 10;
constexpr uint32_t kPausedPause = 5;
constexpr uint32_t kRetryPause = 5;
constexpr uint32_t kIdlePause = 1;
constexpr uint32_t kLiveWait = 3000;
// Only the USB3-J5 wait takes this limit and kLiveWait; the other families' waits are called
// without one.
constexpr uint32_t kTriggerWait = 60000;

// Answers of the frame waits as the loops use them.
enum : int32_t {
    WAIT_UNSERVED = -1,  // no family serves the kind
    WAIT_ERROR = 1,
    WAIT_NONE = 2,
    WAIT_FRAME = 3,
};
// Triggered answers of the USB2 and USB3 disk families.
constexpr int32_t kSnapshotReady = 0;
constexpr int32_t kSnapshotNone = 21;

// Does not block: it compares counters and answers at once. With a last delivered number of 7 and
// sequences 6 and 8, the 8 gives WAIT_FRAME; with 6 and 7 the answer is WAIT_NONE.
int32_t RoicWait(const CRoic64Sdk& roic)
{
    // Tested before the sequences, so a failed capture answers an error even when a newer frame is
    // still waiting.
    if (roic.m_CaptureState.load() == ROIC_STATE_ERROR)
        return WAIT_ERROR;
    const int32_t last = roic.m_LastDelivered.load();
    for (const auto& sequence : roic.m_FrameSeq)
        if (last < sequence.load())
            return WAIT_FRAME;
    return WAIT_NONE;
}

}  // namespace

// ---- waits ----------------------------------------------------------------------------

bool CImageDlg::WaitForHeartbeat()
{
    // Zero means that no heartbeat has come yet. The run flag is read between polls, so that a
    // stop also ends a wait for a heartbeat that never comes.
    while (m_Heartbeat.load() == 0) {
        if (m_RunFlags[RUNFLAG_CAPTURE].load() == RUN_STOPPED)
            return false;
        m_Pipeline.PipelineSleep(kHeartbeatPoll);
    }
    return true;
}

bool CImageDlg::HeartbeatStale() const
{
    return HeartbeatIsStale(GetTickCount(), m_Heartbeat.load());
}

int32_t CImageDlg::WaitLiveFrame(CCameraContext& camera)
{
    const int32_t kind = camera.m_Kind;
    // Each branch needs both the kind and its driver object. A kind whose object is null falls
    // through to WAIT_UNSERVED, which ends the live loop.
    if (camera.IsJ5Kind() && camera.m_pJ5)
        return camera.m_pJ5->WaitForFrame(kLiveWait);
    if (kind == CAMKIND_QK75REDE_ROIC && camera.m_pRoic)
        return RoicWait(*camera.m_pRoic);
    if (kUsb2WaitKinds.Has(kind) && camera.m_pUsb2)
        return camera.m_pUsb2->WaitForFrame();
    if (kUsb3DiskKinds.Has(kind) && camera.m_pUsb3Disk)
        return camera.m_pUsb3Disk->WaitForFrame();
    return WAIT_UNSERVED;
}

// Brings both answer styles to the WAIT_ values: a snapshot answer of 0 becomes WAIT_FRAME, 21
// becomes WAIT_NONE and all others WAIT_ERROR. A kind without a family here answers WAIT_ERROR,
// not WAIT_UNSERVED, so TriggeredCameraLost decides whether the loop ends.
int32_t CImageDlg::WaitTriggeredFrame(CCameraContext& camera)
{
    const int32_t kind = camera.m_Kind;
    int32_t answer = 0;
    if (camera.IsJ5Kind() && camera.m_pJ5) {
        answer = camera.m_pJ5->WaitForFrame(kTriggerWait);
        return answer == WAIT_FRAME ? WAIT_FRAME : answer == WAIT_NONE ? WAIT_NONE : WAIT_ERROR;
    }
    if (kUsb2WaitKinds.Has(kind) && camera.m_pUsb2)
        answer = camera.m_pUsb2->EndSnapshot();
    else if (kUsb3DiskKinds.Has(kind) && camera.m_pUsb3Disk)
        answer = camera.m_pUsb3Disk->EndSnapshot();
    else
        return WAIT_ERROR;
    return answer == kSnapshotReady ? WAIT_FRAME : answer == kSnapshotNone ? WAIT_NONE : WAIT_ERROR;
}

// A USB3-J5 camera answers an error only when its capture failed, as in
// free run; the other families' snapshot answers may fail for a while, and
// end the loop only when the driver found its device gone.
bool CImageDlg::TriggeredCameraLost(CCameraContext& camera)
{
    return (camera.IsJ5Kind() && camera.m_pJ5) || camera.IsDeviceLost();
}

// ---- live loop ------------------------------------------------------------------------

int32_t CImageDlg::CaptureLoop()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!WaitForHeartbeat())
        return 1;
    while (m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_STOPPED) {
        // Counted before the stale and pause checks, so this grows while the loop is idle too;
        // m_CaptureCount is the one that counts frames.
        m_CapturePasses.fetch_add(1);
        if (HeartbeatStale()) {
            m_Pipeline.PipelineSleep(kStalePause);
            continue;
        }
        // Sleeps before the run flag and the save pause are read, so that a pause begun during the
        // sleep still holds back this pass.
        if (const int32_t timer = LoadSetting(camera.m_Timer); timer > 0)
            m_Pipeline.PipelineSleep(uint32_t(timer));
        if (m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_RUNNING || m_SavePause.load() > 0) {
            m_Pipeline.PipelineSleep(kPausedPause);
            continue;
        }
        const int32_t answer = WaitLiveFrame(camera);
        if (answer == WAIT_UNSERVED) {
            // The pipeline ends; the flags stay 0 until a stop.
            m_Pipeline.ClearRunFlags();
            break;
        }
        if (answer == WAIT_ERROR) {
            LoseCamera();
            break;
        }
        if (answer != WAIT_FRAME) {
            if (answer != WAIT_NONE)
                m_Pipeline.PipelineSleep(kIdlePause);
            continue;
        }
        const int32_t n = m_CaptureSlot.load();
        // The slot must have no readers before it is overwritten. On failure the pass starts again
        // at the run flag with the same slot.
        if (!m_Pipeline.WaitForSlotReaders(n))
            continue;
        {
            // CopyDisplayImage takes the same lock, so it cannot copy a picture half written here.
            // A failed read leaves slot and count as they were, and the next frame goes into the
            // same slot.
            std::lock_guard lock(m_CaptureLock);
            if (!RouteLiveFrame(camera, n))
                continue;
        }
        // Stored before the count, both with release order: a thread that reads the new count with
        // acquire order also sees the advanced slot and the finished pixels. With 4 slots, slot 3
        // is followed by 0.
        m_CaptureSlot.store(n + 1 >= m_SlotCount ? 0 : n + 1, std::memory_order_release);
        m_CaptureCount.fetch_add(1, std::memory_order_release);
    }
    return 1;
}

// Returns 0 only when a read failed. The order of the branches matters: sensor decoding comes
// before a changed size, and a changed size before the raw colour path, so a kind 105 frame in
// colour mode 2 goes to the worker undecoded only while its size is unchanged.
int32_t CImageDlg::RouteLiveFrame(CCameraContext& camera, int32_t n)
{
    const int32_t color = camera.m_Color;
    const int32_t kind = camera.m_Kind;
    if (color < 0 || color > 2)
        return 1;
    const bool changed = FrameSizeChanged(n) != 0;
    CDibImage* target = color == 0 ? &m_DisplayImage[n] : &m_DataImage[n];
    CDibImage* raw = &m_RawImage[n];
    if (kSensorDecodeKinds.Has(kind)) {
        if (!ReceiveFrame(raw))
            return 0;
        DecodeSensorFrame(raw, target);
    } else if (changed) {
        if (!ReceiveFrame(raw))
            return 0;
        ExtractFrameRegion(raw, target);
    } else if (color == 2 && kRawColorKinds.Has(kind)) {
        // The worker decodes the raw frame.
        return ReceiveFrame(raw);
    } else {
        if (!ReceiveFrame(target))
            return 0;
        ExpandFrameRows(target);
    }
    // The raw colour path has returned before this point, so its frames take no exposure step
    // here.
    AutoExposureStep(target);
    return 1;
}

// ---- triggered loop --------------------------------------------------------------------

int32_t CImageDlg::TriggerCaptureLoop()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!WaitForHeartbeat())
        return 1;
    // The first request has to go out before the first wait; later ones are sent once a frame is
    // done, skipped or failed, and not on WAIT_NONE, where the request is still open.
    camera.TriggerSnapshot();
    while (m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_STOPPED) {
        m_CapturePasses.fetch_add(1);
        if (HeartbeatStale() || m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_RUNNING || m_SavePause.load() > 0) {
            m_Pipeline.PipelineSleep(kStalePause);
            continue;
        }
        const int32_t answer = WaitTriggeredFrame(camera);
        if (answer == WAIT_NONE) {
            m_Pipeline.PipelineSleep(kIdlePause);
            continue;
        }
        // An error from a camera that is still there falls through to the next test, which
        // requests a new frame and tries again.
        if (answer == WAIT_ERROR && TriggeredCameraLost(camera)) {
            LoseCamera();
            break;
        }
        if (answer != WAIT_FRAME) {
            camera.TriggerSnapshot();
            m_Pipeline.PipelineSleep(kRetryPause);
            continue;
        }
        // The wait may have lasted up to a minute, so a stop is looked for again before the slot
        // is touched.
        if (m_RunFlags[RUNFLAG_CAPTURE].load() == RUN_STOPPED)
            break;
        // Drops one frame only: the flag is cleared and the next frame is requested at once.
        if (m_SkipTriggerFrame) {
            m_SkipTriggerFrame = 0;
            camera.TriggerSnapshot();
            continue;
        }
        const int32_t d = m_DisplaySlot.load();
        CDibImage* target = camera.m_Color == 1 || camera.m_Color == 2 ? &m_DataImage[d] : &m_DisplayImage[d];
        if (!m_Pipeline.WaitForSlotReaders(d))
            continue;
        {
            // Capture lock first, then the slot's image lock, the order CopyDisplayImage uses;
            // taking them the other way round could deadlock the two.
            std::lock_guard lock(m_CaptureLock);
            std::lock_guard images(m_SlotImageLock[d]);
            // The slot may hold part of a frame that failed: the window
            // keeps showing its last picture.
            if (!ReadTriggeredFrame(camera, d, target))
                continue;
            if (camera.HasDefectMask())
                ApplyDefectMask(target);
            else
                CorrectDefectsSoftware(target);
            ReplicateBorder(target);
            ProcessFrame(d);
            // The slot keeps the frame until the next one is read into it.
            DrawComposedFrame(d, 0);
        }
        // Runs after both locks are released, as CountTriggeredFrame takes the slot's image lock
        // itself. No period is checked here, unlike in IntervalSave: while interval saving runs,
        // each triggered frame is saved.
        if (std::atomic_ref<int32_t>(theApp.m_Save.IntervalRunning).load())
            SaveImage(SaveSource::Automatic);
        CountTriggeredFrame(d);
        camera.TriggerSnapshot();
    }
    return 1;
}

bool CImageDlg::ReadTriggeredFrame(CCameraContext& camera, int32_t d, CDibImage* target)
{
    CDibImage* raw = &m_RawImage[d];
    const bool decode = kSensorDecodeKinds.Has(camera.m_Kind);
    if (decode || FrameSizeChanged(0)) {
        if (raw->IsEmpty() || camera.GetSnapshotFrame(raw->m_pBits, 0, 0, 1) != 0)
            return false;
        // The defect list is applied to the frame as it was read, before decoding, cutting out or
        // row expansion changes the pixels' layout; the direct path below keeps the same order.
        ApplyDefectList(raw);
        if (decode)
            DecodeSensorFrame(raw, target);
        else
            ExtractFrameRegion(raw, target);
        return true;
    }
    if (target->IsEmpty() || camera.GetSnapshotFrame(target->m_pBits, 0, 0, 1) != 0)
        return false;
    ApplyDefectList(target);
    ExpandFrameRows(target);
    return true;
}

void CImageDlg::CountTriggeredFrame(int32_t d)
{
    ++m_TriggerFrames;
    // Updates the display rate and the last drawn tick as the display loop does. Its answer,
    // whether a second has passed, is not needed here.
    CountDisplayFrame();
    // Every triggered frame reaches the navigator.
    std::lock_guard images(m_SlotImageLock[d]);
    CopyFrameToNavigator(m_DisplayImage[d]);
}

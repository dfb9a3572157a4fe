// The capture engine of the USB3-J5 camera: buffers, the capture thread and
// its loops, the frame event and the copies out of the ring.
#include "drivers/j5/J5RowCopy.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"
#include "platform/ThreadPriority.h"
#include "platform/TickCount.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Transfer buffers are sized in whole multiples of this; AllocateBuffers rounds up to it before it
// triples the size for product 0x3130.
constexpr uint32_t kBufferRounding = 8192;
constexpr int32_t kSpareLines = 128;
// Failures in a row, status and image reads counted together: the first four reopen the device and
// try again, the fifth ends the capture.
constexpr int32_t kStatusGiveUp = 5;
constexpr int32_t kLoopGiveUp = 10;
// Time without a frame after which the timestamped loop gives up; SnapShot uses the same limit,
// counted from its start.
constexpr uint32_t kTimestampedGiveUpMs = 10000;
constexpr uint32_t kRecoveryMs = 20000;
constexpr uint32_t kU3J5CaptureRateWindowMs = 1000;
constexpr uint32_t kStopStepMs = 10;
constexpr uint32_t kCounterRetryMs = 10;
constexpr uint16_t kEndpointResetVersion = 4351;
constexpr uint32_t kSnapShotWaitMs = 3000;
constexpr int32_t kKn58SnapShotAttempts = 5;

// The packet fields are copied out rather than read through a cast pointer, so the offset needs no
// alignment. The bytes are taken in the host's order.
uint32_t ReadU32(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

bool IsOneOf(int32_t productId, std::initializer_list<int32_t> ids)
{
    return std::find(ids.begin(), ids.end(), productId) != ids.end();
}

// The FPGA's 16-bit pairs, low byte first.
void WritePair(CControllerBase& controller, uint8_t lowRegister, int32_t value)
{
    // A value of 1920 (0x780) for register 68 puts 0x80 into 68 and 0x07 into 69. Bits above the
    // sixteenth are dropped.
    controller.WriteFpgaRegister(lowRegister, uint8_t(value & 0xFF));
    controller.WriteFpgaRegister(uint8_t(lowRegister + 1), uint8_t((value >> 8) & 0xFF));
}

}  // namespace

// ---- buffers ---------------------------------------------------------------------------------------

uint64_t CRadUvaU3J5Base::GetFrameBytes() const { return m_Ring.Layout().frameBytes; }

// Works the layout out afresh from the sensor's region, HDR mode and pixel format. AllocateBuffers
// stores the result in the ring, and ReadRingFrame compares a new one with it to notice a change
// since then. Without a sensor the default layout comes back.
J5FRAMELAYOUT CRadUvaU3J5Base::CurrentLayout()
{
    J5FRAMELAYOUT layout;
    if (!m_Sensor)
        return layout;
    layout.bytesPerPixel = m_PixelFormat == 1 || m_PixelFormat == 2 ? 2 : 1;
    // HDR mode 2 doubles the width only: a region 1920 wide gives rows of 3840 pixels, and the
    // height stays as it is.
    layout.width = m_Sensor->m_Geometry.m_RoiWidth * (m_Sensor->GetHdrModeEx() == 2 ? 2 : 1);
    layout.height = m_Sensor->m_Geometry.m_RoiHeight;
    // Negative sizes count as 0 here, so the product cannot wrap. Product 0x3130 takes three times
    // the bytes while width and height keep describing a single plane's size.
    layout.frameBytes = uint64_t(std::max(0, layout.width)) * uint64_t(std::max(0, layout.height)) *
                        uint64_t(layout.bytesPerPixel) * (m_ProductId == 0x3130 ? 3 : 1);
    return layout;
}

// Must not run while the capture thread is alive, since it replaces the buffer that thread reads
// into; StartCapture and SnapShot end the thread first. The early failures leave no transfer
// buffer, a capacity of 0 and m_BuffersStale untouched, so a stale state leads to another attempt
// at the next start.
int32_t CRadUvaU3J5Base::AllocateBuffers()
{
    m_TransferBuffer.reset();
    m_TransferCapacity = 0;
    if (!m_Sensor)
        return 0;
    const J5FRAMELAYOUT layout = CurrentLayout();
    // With 800 x 600 at one byte per pixel this is 728 * 928 = 675584 bytes, which the next step
    // rounds up to 83 * 8192 = 679936. The buffer is thus larger than the frame, and DeliverFrame
    // copies only the frame's own bytes.
    uint64_t bytes = uint64_t(layout.height + kSpareLines) * uint64_t(layout.width + kSpareLines) *
                     uint64_t(layout.bytesPerPixel);
    bytes = (bytes + kBufferRounding - 1) / kBufferRounding * kBufferRounding;
    if (m_ProductId == 0x3130)
        bytes *= 3;
    if (bytes > FX3_TRANSFER_BUFFER_SIZE)
        return 0;
    m_TransferBuffer = CMappedBuffer(bytes);
    if (!m_TransferBuffer)
        return 0;
    m_TransferCapacity = uint32_t(bytes);
    if (!m_Ring.Allocate(bytes, layout))
        return 0;
    // This 0 does not mean that memory ran out: both buffers are in place. StartCapture ignores
    // the answer, and SnapShot tests the buffer itself. The size registers below are not written
    // for this product.
    if (m_ProductId == J5_PRODUCT_TIMESTAMPED)
        return 0;  // stays stale: every start allocates again
    CControllerBase* controller = m_Sensor->m_Controller;
    // Three cases: KP73UV takes its size at 156/157 and 154/155, the six products listed below get
    // no size at all, and the rest take width at 68/69 and height at 64/65.
    if (controller && m_ProductId == J5_PRODUCT_KP73UV) {
        WritePair(*controller, 156, layout.width);
        WritePair(*controller, 154, layout.height);
    } else if (controller && !IsOneOf(m_ProductId, {0x32D0, 0x3310, 0x3320, 0x3330, 0x3340, 0x33E0})) {
        WritePair(*controller, 68, layout.width);
        WritePair(*controller, 64, layout.height);
    }
    // Has to follow the size registers: for 0x30B0 and 0x30C0 it puts a fixed value into register
    // 64, which the height's low byte has just been written to. The other way round the height
    // would replace that value.
    if (controller)
        WriteWindowStart(*controller, layout);
    m_BuffersStale = 0;
    return 1;
}

// The window start of the heads whose FPGA takes one: P vertical (72/73), Q horizontal (76/77).
void CRadUvaU3J5Base::WriteWindowStart(CControllerBase& controller, const J5FRAMELAYOUT& layout)
{
    const SENSORGEOMETRY& g = m_Sensor->m_Geometry;
    const int32_t mode = g.m_RoiMode;
    const bool mirrorH = g.m_MirrorHValue != 0;
    const bool mirrorV = g.m_MirrorVValue == 1;
    const int32_t w = layout.width;
    const int32_t h = layout.height;
    // Each case that reaches the writes at the end sets p, so -1 does not get to the FPGA; a new
    // case has to do the same. Cases that leave q alone write 0 for it.
    int32_t p = -1;
    int32_t q = 0;
    uint8_t value = 0;
    switch (m_ProductId) {
    case 0x3020:
        Sleep(200);
        return;
    case 0x30B0:
        controller.WriteFpgaRegister(64, 0xC0);
        Sleep(1);
        return;
    case 0x30C0:
        controller.WriteFpgaRegister(64, 0x22);
        Sleep(1);
        m_Sensor->PulseStreamRestart();
        return;
    case 0x30F0: {
        // A failed read of register 17 counts as the older board and gives 0 for both starts.
        const bool newBoard = controller.ReadFpgaRegister(17, &value) && value >= 19;
        p = newBoard ? 31 : 0;
        q = newBoard ? 12 : 0;
        break;
    }
    case 0x3100:
        p = 11;
        break;
    case 0x3130:
    case 0x31E0:
        p = 20;
        q = 136;
        break;
    case 0x31B0:
    case 0x31B4:
    case 0x32A0:
        p = 11;
        break;
    case 0x31C0:
        p = mode == 1 ? 11 : 12;
        // In the modes other than 1 the start is counted from the far edge: with a maximum width
        // of 4000, a region at 100 and a width of 1000, q is 2900, the columns left beyond the
        // window.
        q = mode == 1 ? 0 : g.m_MaxWidth - g.m_RoiX - w;
        break;
    case 0x31C4:
        p = mode == 1 ? 11 : 12;
        break;
    case 0x31F0:
        // The start follows the region here. In mode 0 a region at row 100 gives 140, or 141 when
        // mirrored vertically; in the other modes it gives 114 with or without the mirror.
        p = mode == 0 ? g.m_RoiY + (mirrorV ? 41 : 40) : g.m_RoiY + 14;
        q = mode == 0 ? g.m_RoiX + 64 : g.m_RoiX + 32;
        break;
    case 0x3260:
    case 0x3270:
    case 0x3280:
    case 0x3290: {
        // In modes 0 and 1 this flag moves q by 4. The horizontal mirror adds 96 in mode 0 (8
        // becomes 104) and 48 in mode 1 (4 becomes 52); in the remaining modes the flag has no
        // effect.
        const bool colourB = m_Sensor->CheckColorModeB() != 0;
        if (mode == 0) {
            p = h == g.m_MaxHeight ? 25 : 21;
            q = colourB ? (mirrorH ? 104 : 8) : (mirrorH ? 100 : 4);
        } else if (mode == 1) {
            p = 23;
            q = colourB ? (mirrorH ? 52 : 4) : (mirrorH ? 48 : 0);
        } else {
            p = 21;
            q = mirrorH ? 104 : 8;
        }
        break;
    }
    case 0x32B0:
        p = 39;
        q = 79;
        break;
    case 0x32C0:
    case 0x33B0:
        p = 10;
        q = 32;
        break;
    case 0x32E0:
    case 0x32F0:
        p = mode == 0 ? 68 : 36;
        q = m_ProductId == 0x32F0 ? 4 : 0;
        break;
    case 0x3300:
        if (mode != 0) {
            p = mirrorV ? 11 : 15;
            q = 4;
        } else if (w == g.m_MaxWidth && h == g.m_MaxHeight) {
            // Only the full frame without vertical mirror starts at 19. A region smaller in either
            // direction takes 11 whatever the mirror, and its q is 8 only if it still spans the
            // full width.
            p = mirrorV ? 11 : 19;
            q = 8;
        } else {
            p = 11;
            q = w == g.m_MaxWidth ? 8 : 0;
        }
        break;
    case 0x3370:
    case 0x3380:
    case 0x33C0:
    case 0x33D0: {
        // Only 0x3370 and 0x3380 start at 33, and only in mode 0 at the effective height; 0x33C0
        // and 0x33D0 share the other values but stay at 25 there.
        const bool fullHeightRule = m_ProductId == 0x3370 || m_ProductId == 0x3380;
        p = mode == 0 ? (fullHeightRule && h == g.m_EffectiveHeight ? 33 : 25) : (mode == 1 ? 31 : 17);
        q = mode == 0 ? (mirrorH ? 16 : 112) : (mirrorH ? 8 : 52);
        break;
    }
    default:
        // Products without a case leave here, so registers 72, 73, 76 and 77 keep what they hold.
        return;
    }
    WritePair(controller, 72, p);
    WritePair(controller, 76, q);
    if (m_ProductId == 0x3100)
        controller.WriteFpgaRegister(104, 0);
    if (m_ProductId == 0x32B0)
        m_Sensor->PulseStreamRestart();
}

// ---- start and stop -----------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::StartCapture(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    // The order matters: ending the old run may signal the frame event and mark it closed, and
    // CreateFrameEvent then clears that signal. SetCaptureMode may stop once more if the mode
    // differs, and it opens the event again itself.
    EndRunningCapture();
    CreateFrameEvent();
    if (!SetCaptureMode(mode))
        return 0;
    if (m_BuffersStale)
        AllocateBuffers();
    if (m_ProductId == J5_PRODUCT_KN58 && m_Sensor) {
        // A sensor board that cannot be recovered stops the start only in HDR mode 2; in the other
        // modes the start goes on without it.
        if (m_Sensor->IsSensorBoardResetRequired() && !m_Sensor->RecoverSensorBoard() && m_Sensor->m_HdrModeEx == 2)
            return 0;
        // The wait flag is cleared after a full wait but set again here, so an exposure value of
        // 1.0 or more costs the 20 s at each start.
        if (m_Sensor->m_Geometry.m_ExposureSecValue >= 1.0)
            m_Sensor->SetWarmupWaitRequired(1);
        // The warm-up ends early when StopCapture or Close comes from
        // another thread (which waits for this start to end); the head then
        // still needs it next time.
        if (m_Sensor->IsWarmupWaitRequired()) {
            CSensorBase::WriteDebugLog("StartCapture wait 20s.");
            // SleepUnlessStopped treats a cleared m_Running as a stop and would return at once.
            // While the warm-up lasts, IsCapturing therefore answers 1 though no capture thread
            // exists yet.
            m_Running = true;
            const bool waited = SleepUnlessStopped(kRecoveryMs);
            CSensorBase::WriteDebugLog("StartCapture wait 20s exit.");
            if (!waited) {
                m_Running = false;
                return 0;
            }
            m_Sensor->SetWarmupWaitRequired(0);
        }
    }
    {
        // Must be cleared before the thread exists. Done afterwards, it could overwrite the true
        // set by a thread that ended quickly, and StopCapture would wait for an end that has
        // already passed.
        std::lock_guard<std::mutex> guard(m_ThreadLock);
        m_ThreadEnded = false;
    }
    m_LostFrames = 0;
    m_Error = 0;  // a waiting caller must not take the last run's loss for this one's
    // Set before the thread is created, because the loops test it first and a new thread that
    // found it false would leave without reading a frame.
    m_Running = true;
    m_Thread = std::thread([this] { CaptureThreadProc(); });
    if (m_Sensor && !m_Sensor->IsWorkerThreadRunning())
        m_Sensor->StartWorkerThread();
    return 1;
}

// Answers 1 even when nothing was running, and does not use its argument. Besides ending the
// thread it resets the mode, the triggered-frame count, the rate and the first-frame flag, which a
// run that ends by itself leaves as they are.
int32_t CRadUvaU3J5Base::StopCapture(int32_t)
{
    ++m_StopsWaiting;  // a start that waits on another thread gives way
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    --m_StopsWaiting;
    if (m_Sensor)
        m_Sensor->StopWorkerThread();
    // Forced or not, the pending transfer is cancelled until the thread has
    // left its loop, and the thread is joined before the ring can go.
    m_Running = false;
    if (m_Thread.joinable()) {
        std::unique_lock<std::mutex> guard(m_ThreadLock);
        while (!m_ThreadEnded) {
            // The abort is repeated every 10 ms because a single one may fall between two
            // transfers, after which the loop could begin another. The wait gives up m_ThreadLock
            // meanwhile, which EndThread needs to report the end.
            if (m_Device)
                m_Device->AbortPipe();
            m_ThreadEndedEvent.wait_for(guard, std::chrono::milliseconds(kStopStepMs));
        }
        guard.unlock();
        // m_ThreadEnded says only that the loop has been left. The thread may still signal the
        // ring or read the line sensor's status after that, so the join is needed before either
        // may change.
        m_Thread.join();
    }
    m_Ring.Signal();  // a waiting caller wakes up
    // Marks the wake-up signal above as one that CreateFrameEvent must clear; otherwise the first
    // wait of the next run could return on it without a frame.
    m_FrameEventClosed = true;
    ResetPipes();
    Sleep(5);
    m_CaptureMode = 0;
    m_TriggeredFrames = 0;
    m_FrameRate = 0.0f;
    m_FirstFrame = 1;
    return 1;
}

// A run that took its single frame or gave up has cleared m_Running but still has a joinable
// thread, and assigning a new std::thread over that would terminate the program. This path resets
// no counters: three StartCapture(2) calls, each ending by itself, bring m_TriggeredFrames to 3.
void CRadUvaU3J5Base::EndRunningCapture()
{
    if (m_Running.load())
        StopCapture(1);
    else if (m_Thread.joinable())
        m_Thread.join();  // ended by itself
}

void CRadUvaU3J5Base::CreateFrameEvent()
{
    // The event is reset only after a stop; without one, a signal already given for a frame stays
    // for the caller who has yet to wait.
    if (m_FrameEventClosed)
        m_Ring.ResetEvent();
    m_FrameEventClosed = false;
}

bool CRadUvaU3J5Base::IsBeingStopped() const { return !m_Running.load() || m_StopsWaiting.load() > 0; }

bool CRadUvaU3J5Base::SleepUnlessStopped(uint32_t ms)
{
    const uint32_t start = GetTickCount();
    // The stop is noticed within about one 10 ms step. If the clock passes ms between the test and
    // this subtraction, the difference wraps to a large number and min still picks 10 ms.
    while (!IsBeingStopped() && GetTickCount() - start < ms)
        Sleep(std::min<uint32_t>(kStopStepMs, ms - (GetTickCount() - start)));
    return !IsBeingStopped();
}

int32_t CRadUvaU3J5Base::SetCaptureMode(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    if (!m_Device)
        return 0;
    // Asking for the mode already set leaves a running capture alone. A change stops it, and since
    // StopCapture sets the mode back to 0, the new mode is stored only at the end.
    if (mode != m_CaptureMode.load())
        StopCapture(0);
    CreateFrameEvent();
    if (mode == 2) {
        // Frames from before are marked as read, so that the caller's next wait is for the
        // triggered one. For KN58 the present counter is fetched too; a failed read is ignored and
        // leaves m_LastCounter as it was.
        m_Ring.MarkRead();
        if (m_ProductId == J5_PRODUCT_KN58)
            ReadTriggerCounter();
    }
    m_CaptureMode = mode;
    return 1;
}

int32_t CRadUvaU3J5Base::ResetPipes()
{
    if (!m_Device)
        return 0;
    if (m_ProductId == J5_PRODUCT_TIMESTAMPED) {
        m_Device->ResetDevice();
    } else {
        // The shift binds tighter than the OR: byte 24 is the low half and byte 25 the high half.
        // Bytes 0xFF and 0x10 give 4351 and no reset, 0x00 and 0x11 give 4352 and do. A device
        // info still all zero gives no reset.
        if (uint16_t(m_DeviceInfo[24] | m_DeviceInfo[25] << 8) > kEndpointResetVersion)
            m_Device->ResetEndpoint(FX3_EP_DATA_IN);
        if (m_Sensor && !IsOneOf(m_ProductId, {0x30C0, 0x3260, 0x3270, 0x3280, 0x3290}))
            m_Sensor->PulseStreamRestart();
        if (m_ProductId == 0x3130)
            m_Device->WriteFpgaRegister(104, 2);
        if (m_ProductId == 0x3150)
            Sleep(100);
    }
    m_Device->SendVendorCommandC0();
    return 1;
}

int32_t CRadUvaU3J5Base::ReadTriggerCounter()
{
    // This group answers 1 without a read, and m_LastCounter stays unchanged.
    if (IsJ5Group3310(m_ProductId))
        return 1;
    int32_t ok = 0;
    const uint8_t value = ReadFpgaRegister(8, &ok);
    if (!ok)
        return 0;
    m_LastCounter = value;
    return 1;
}

int32_t CRadUvaU3J5Base::SetFrameTimeout(uint32_t milliseconds)
{
    // The loops fetch the value again on each pass, so a change takes effect with the next read
    // and not with the one under way.
    m_FrameTimeout = milliseconds;
    return 1;
}

// ---- capture thread -------------------------------------------------------------------------------

void CRadUvaU3J5Base::CaptureThreadProc()
{
    SetCaptureThreadPriority(pthread_self());
    if (m_ProductId == J5_PRODUCT_TIMESTAMPED)
        CaptureLoopTimestamped();
    else
        CaptureLoop();
}

void CRadUvaU3J5Base::EndThread()
{
    // m_Running goes first, so whoever is woken here already finds IsCapturing at 0. The end flag
    // changes under the lock, so StopCapture cannot miss it between its test and its wait.
    m_Running = false;
    {
        std::lock_guard<std::mutex> guard(m_ThreadLock);
        m_ThreadEnded = true;
    }
    m_ThreadEndedEvent.notify_all();
}

void CRadUvaU3J5Base::ApplyPendingExposure()
{
    // The flag is cleared before the value is read, so a request flagged in between is served on
    // the next pass instead of being wiped out.
    if (m_PendingExposureFlag.exchange(0) && m_Sensor)
        m_Sensor->SetExposureTimeUs(m_PendingExposure.load());
}

bool CRadUvaU3J5Base::NeedsEndpointReset() const
{
    return IsOneOf(m_ProductId, {0x3100, 0x3130, 0x3150, 0x3170, 0x31B0, 0x31B4, 0x31C0, 0x31C4, 0x31E0, 0x32A0});
}

void CRadUvaU3J5Base::CountFrame(bool store)
{
    // The first call only starts the clock. If 30 more frames follow and the last comes 1020 ms
    // later, the rate is 30 * 1000 / 1020, about 29.4. The unsigned difference stays right when
    // the tick counter wraps.
    const uint32_t now = GetTickCount();
    if (!m_RateMeter.started) {
        m_RateMeter = RATEMETER{0, now, true};
        return;
    }
    ++m_RateMeter.count;
    const uint32_t elapsed = now - m_RateMeter.since;
    if (elapsed < kU3J5CaptureRateWindowMs)
        return;
    // Without store the window is still closed and restarted, but the published rate keeps its
    // value; CaptureLoop publishes in mode 0 only.
    if (store)
        m_FrameRate = float(double(m_RateMeter.count) * 1000.0 / elapsed);
    m_RateMeter.count = 0;
    m_RateMeter.since = now;
}

J5SLOTRECORD CRadUvaU3J5Base::RecordOf(const uint8_t* packet) const
{
    J5SLOTRECORD record;
    // The counter comes from m_LastCounter and not from the packet, so a loop must update it
    // before it calls DeliverFrame. A null packet, as from the heads read without a status packet,
    // leaves the other fields at their defaults.
    record.counter = int32_t(m_LastCounter.load());
    if (packet) {
        record.words[0] = int32_t(ReadU32(packet + 28));
        record.words[1] = int32_t(ReadU32(packet + 32));
        record.words[2] = int32_t(ReadU32(packet + 40));
        record.words[3] = int32_t(ReadU32(packet + 44));
        if (m_ProductId == J5_PRODUCT_KN58) {
            // The eight timestamp bytes begin at offset 44, so their first four are the same bytes
            // that words[3] holds.
            std::memcpy(&record.timestamp, packet + 44, 8);
            record.frameNumber = packet[4];
        }
    }
    return record;
}

// No frames come any more: the rate says so, and a caller waiting for a
// frame learns it at once.
void CRadUvaU3J5Base::ReportGiveUp()
{
    m_FrameRate = 0.0f;
    // Set before the signal, so that the caller woken in WaitForFrame sees the error in its second
    // test and answers 1.
    m_Error = 1;
    m_Ring.Signal();
}

void CRadUvaU3J5Base::DeliverFrame(const uint8_t* packet)
{
    const J5SLOTRECORD record = RecordOf(packet);
    uint8_t* slotBuffer = nullptr;
    const int32_t slot = m_Ring.BeginWrite(&slotBuffer);
    if (slot < 0) {
        ++m_LostFrames;  // every slot held by readers
        return;
    }
    // Only the frame's bytes are copied, not the spare space of the transfer buffer; the capacity
    // limits the copy as well. The slot is handed over by EndWrite after the pixels are complete.
    std::memcpy(slotBuffer, m_TransferBuffer.get(), std::min<uint64_t>(m_Ring.Layout().frameBytes, m_TransferCapacity));
    m_Ring.EndWrite(slot, record);
}

// False has two meanings, told apart by gaveUp: the capture is lost, or a stop cut the pause
// short. In the second case the caller goes back to its loop test, which sees the stop.
bool CRadUvaU3J5Base::RecoverStatusFailure(int32_t& failures, bool& gaveUp)
{
    m_Device->CloseDevice();
    const int32_t mode = m_CaptureMode.load();
    if (m_ProductId == 0x3190 && mode == 2)
        return gaveUp = true, false;
    ++failures;
    if (m_ProductId == J5_PRODUCT_KN58) {
        // KN58 gets one retry, after a pause of 20 s; the second failure in a row ends the
        // capture.
        if (failures >= 2)
            return gaveUp = true, false;
        m_Device->ResetEndpoint(FX3_EP_DATA_IN);
        m_Device->SendVendorCommandC0();
        if (m_Sensor)
            m_Sensor->PulseStreamRestart();
        return SleepUnlessStopped(kRecoveryMs);
    }
    if (failures >= kStatusGiveUp)
        return gaveUp = true, false;
    if (NeedsEndpointReset())
        m_Device->ResetEndpoint(FX3_EP_DATA_IN);
    if (m_Sensor)
        m_Sensor->PulseStreamRestart();
    m_Device->OpenDevice();
    return true;
}

// An unreadable trigger counter is a lost link as a failed status read is,
// and the next read comes after a pause: an unplugged head fails at once.
bool CRadUvaU3J5Base::RecoverCounterFailure(int32_t& failures, bool& gaveUp)
{
    // The pause is skipped once recovery has failed. If a stop interrupts it, the answer is false
    // with gaveUp still unset, so no loss is reported.
    return RecoverStatusFailure(failures, gaveUp) && SleepUnlessStopped(kCounterRetryMs);
}

// The payload the status packet announced, into the transfer buffer. Only a
// payload of the frame's size is a frame; one of another size is read and
// dropped, or, larger than the buffer, cut off at the endpoint, so that the
// next status packet is read from its start.
int32_t CRadUvaU3J5Base::ReadFramePayload(FX3FRAMEREQUEST& request, uint32_t timeout)
{
    const uint32_t payload = ReadU32(request.StatusPacket + 16);
    if (payload == m_Ring.Layout().frameBytes)
        return m_Device->ReadImage(&request, timeout) ? J5_PAYLOAD_WHOLE : J5_PAYLOAD_FAILED;
    // A payload beyond the capacity is not read at all, as the first test already decides. A
    // failed read of a wrong-sized payload is still answered as J5_PAYLOAD_OTHER_SIZE, so it does
    // not move the caller towards giving up.
    if (payload > request.BufferCapacity || !m_Device->ReadImage(&request, timeout)) {
        m_Device->ResetEndpoint(FX3_EP_DATA_IN);
        if (m_Sensor)
            m_Sensor->PulseStreamRestart();
    }
    return J5_PAYLOAD_OTHER_SIZE;
}

// Unlike in RecoverStatusFailure, false has one meaning here: give up. KN58, and 0x3190 in mode 2,
// do so at the first failure.
bool CRadUvaU3J5Base::RecoverImageFailure(int32_t& failures)
{
    m_Device->CloseDevice();
    if (m_ProductId == J5_PRODUCT_KN58 || (m_ProductId == 0x3190 && m_CaptureMode.load() == 2))
        return false;
    if (++failures >= kStatusGiveUp)
        return false;
    if (NeedsEndpointReset())
        m_Device->ResetEndpoint(FX3_EP_DATA_IN);
    if (m_Sensor)
        m_Sensor->PulseStreamRestart();
    m_Device->OpenDevice();
    return true;
}

// One pass goes through the trigger gate, the status packet, the payload and DeliverFrame. Modes 1
// and 2 end after one delivered frame, mode 3 after the status packet, and mode 0 runs until a
// stop or a loss. Early exits must call EndThread too, or StopCapture would wait forever.
int32_t CRadUvaU3J5Base::CaptureLoop()
{
    if (IsJ5Group3310(m_ProductId))
        return CaptureLoopContinuous();
    if (!m_Device || !m_TransferBuffer) {
        EndThread();
        return 0;
    }
    FX3FRAMEREQUEST request = {};
    request.ReceiveBuffer = m_TransferBuffer.get();
    request.BufferCapacity = m_TransferCapacity;
    m_Error = 0;
    int32_t failures = 0;
    bool armed = true;
    bool gaveUp = false;
    if (m_Device->OpenDevice()) {
        while (m_Running.load()) {
            const uint32_t timeout = m_FrameTimeout.load();
            ApplyPendingExposure();
            const int32_t mode = m_CaptureMode.load();
            const int32_t trigger = m_TriggerMode.load();
            // Product 0x33E0 in trigger mode 0 passes the gate once per run: it polls until the
            // counter is no longer 0, and after that armed is false and the register is not read
            // again.
            if (trigger == 1 || (trigger == 0 && m_ProductId == 0x33E0 && armed)) {
                int32_t ok = 0;
                const uint8_t counter = ReadFpgaRegister(8, &ok);
                if (!ok) {
                    if (!RecoverCounterFailure(failures, gaveUp) && gaveUp)
                        break;
                    continue;
                }
                if (trigger == 1) {
                    // Tested for a difference and not for a larger value, so the one-byte counter
                    // going from 255 to 0 still counts as a new trigger.
                    if (counter == m_LastCounter.load()) {
                        Sleep(1);
                        continue;
                    }
                    m_LastCounter = counter;
                } else if (counter == 0) {
                    Sleep(1);
                    continue;
                } else {
                    armed = false;
                }
            }
            if (!m_Device->ReadStatusPacket(&request)) {
                if (!RecoverStatusFailure(failures, gaveUp) && gaveUp)
                    break;
                continue;
            }
            // Mode 3 wants only the counter: it leaves with the payload unread, and nothing
            // reaches the ring.
            if (mode == 3) {
                m_LastCounter = ReadU32(request.StatusPacket + 32);
                break;
            }
            // Mode 2 leaves m_LastCounter alone, so the frame's record carries what was there
            // before, such as the value the trigger gate has just stored.
            if (mode != 2)
                m_LastCounter = ReadU32(request.StatusPacket + 32);
            const int32_t payload = ReadFramePayload(request, timeout);
            if (payload != J5_PAYLOAD_WHOLE && m_Running.load())
                ++m_LostFrames;  // a stop's cancel loses nothing the caller still wanted
            if (payload == J5_PAYLOAD_OTHER_SIZE)
                continue;
            if (payload == J5_PAYLOAD_FAILED) {
                if (RecoverImageFailure(failures))
                    continue;
                gaveUp = true;
                break;
            }
            if (m_ProductId == J5_PRODUCT_KN58 && mode != 2) {
                const uint32_t now = GetTickCount();
                if (!m_TemperatureTickStarted) {
                    m_TemperatureTickStarted = true;
                    m_TemperatureTick = now;
                }
                // StopCapture sets this flag again, so the first frame after each stop is dropped;
                // in mode 1 the frame delivered is then the second one read. Later frames refresh
                // the temperature once more than 1000 ms have passed since the last refresh.
                if (m_FirstFrame) {
                    m_FirstFrame = 0;
                    if (m_Sensor) {
                        m_Sensor->EnableSensorTemperature(1);
                        m_Sensor->UpdateSensorTemperature();
                    }
                    continue;
                }
                if (now - m_TemperatureTick > 1000 && m_Sensor) {
                    m_Sensor->UpdateSensorTemperature();
                    m_TemperatureTick = now;
                }
            }
            // Clearing the count on a good frame makes the give-up limits apply to failures in a
            // row and not to the whole run.
            failures = 0;
            m_Error = 0;
            CountFrame(mode == 0);
            // A triggered frame is counted before the caller waiting for it
            // is woken, so that the count it reads then includes it.
            if (mode == 2)
                ++m_TriggeredFrames;
            DeliverFrame(request.StatusPacket);
            if (mode == 1 || mode == 2)
                break;
        }
    } else {
        gaveUp = true;  // gone before the start: lost as well
    }
    if (gaveUp)
        ReportGiveUp();
    m_Device->CloseDevice();
    EndThread();
    // A second signal, now that m_Running is false: a caller who waits only now is woken as well
    // and finds the capture ended.
    if (m_Error.load())
        m_Ring.Signal();
    return 1;
}

int32_t CRadUvaU3J5Base::CaptureLoopTimestamped()
{
    if (!m_Device || !m_TransferBuffer) {
        EndThread();
        return 0;
    }
    FX3FRAMEREQUEST request = {};
    request.ReceiveBuffer = m_TransferBuffer.get();
    request.BufferCapacity = m_TransferCapacity;
    // No status packet announces a size for this head, so the length to read is fixed beforehand
    // from the ring's layout.
    request.AuxLength = uint32_t(m_Ring.Layout().frameBytes);
    m_Device->SendVendorCommandC0();
    m_Error = 0;
    uint32_t lastSuccess = GetTickCount();
    int32_t failures = 0;
    if (m_Device->OpenDevice()) {
        while (m_Running.load()) {
            if (!m_Device->ReadAuxPipe(&request)) {
                // The count is tested before it is raised, so ten failures are retried and the
                // eleventh in a row gives up, unless 10 s have passed since the last good frame
                // before that.
                if (GetTickCount() - lastSuccess >= kTimestampedGiveUpMs || failures >= kLoopGiveUp) {
                    ReportGiveUp();
                    break;
                }
                ++failures;
                m_Device->ResetDevice();
                m_Device->SendVendorCommandC0();
                m_Device->ResetEndpoint(FX3_EP_DATA_IN);
                continue;
            }
            failures = 0;
            m_Error = 0;
            lastSuccess = GetTickCount();
            CountFrame(true);
            DeliverFrame(nullptr);
            if (m_CaptureMode.load() == 1)
                break;
        }
    } else {
        ReportGiveUp();  // gone before the start: lost as well
    }
    m_Device->CloseDevice();
    EndThread();
    return 1;
}

int32_t CRadUvaU3J5Base::CaptureLoopContinuous()
{
    if (m_Sensor)
        m_Sensor->ReadLineSensorStatus();
    if (!m_Device || !m_TransferBuffer) {
        EndThread();
        return 0;
    }
    FX3FRAMEREQUEST request = {};
    request.ReceiveBuffer = m_TransferBuffer.get();
    request.BufferCapacity = m_TransferCapacity;
    m_Error = 0;
    int32_t failures = 0;
    if (m_Device->OpenDevice()) {
        while (m_Running.load()) {
            ApplyPendingExposure();
            const int32_t mode = m_CaptureMode.load();
            if (mode == 3) {
                // No status packet exists here to take a counter from, so mode 3 stores 0 and ends
                // without reading a frame.
                m_LastCounter = 0;
                break;
            }
            // Mode 2 waits for its trigger until the stop cancels the transfer.
            const uint32_t wait = mode == 2 ? UINT32_MAX : m_FrameTimeout.load();
            uint64_t count = m_Ring.Layout().frameBytes;
            if (!m_Device->ReadImageRequest(&request, &count, wait)) {
                m_Device->CloseDevice();
                // The capture thread may call this because ResetPipes takes no lock. StopCapture
                // holds m_CaptureControl while it waits for this thread, and calls ResetPipes
                // itself only after the join.
                ResetPipes();
                // Raised before the test, so here the tenth failure in a row gives up.
                if (++failures >= kLoopGiveUp) {
                    ReportGiveUp();
                    break;
                }
                if (m_Sensor)
                    m_Sensor->PulseStreamRestart();
                m_Device->SendVendorCommandC0();
                m_Device->OpenDevice();
                continue;
            }
            // The flag outlives the run. After frames in another mode, the first StartCapture(2)
            // reads two frames and delivers the second; the following ones deliver the first they
            // read, until a frame in another mode sets the flag again.
            if (mode == 2 && m_DropNextTriggered) {
                m_DropNextTriggered = false;
                m_Device->OpenDevice();
                continue;
            }
            if (mode != 2)
                m_DropNextTriggered = true;
            m_Error = 0;
            failures = 0;
            CountFrame(true);
            if (mode == 2)
                ++m_TriggeredFrames;  // before the waiting caller is woken
            DeliverFrame(nullptr);
            if (mode == 1 || mode == 2)
                break;
        }
    } else {
        ReportGiveUp();  // gone before the start: lost as well
    }
    m_Device->CloseDevice();
    EndThread();
    if (m_Error.load())
        m_Ring.Signal();
    if (m_Sensor)
        m_Sensor->ReadLineSensorStatus();
    return 1;
}

// ---- frames out ---------------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::WaitForFrame(uint32_t milliseconds)
{
    // Tested before the wait, so a capture already lost does not cost the time-out, and again
    // after it, since ReportGiveUp wakes the caller through the same event. A stop's wake-up with
    // nothing unread answers 2.
    if (m_Error.load())
        return 1;
    if (!m_Ring.Wait(milliseconds))
        return 2;
    if (m_Error.load())
        return 1;
    return m_Ring.HasNew() ? 3 : 2;
}

J5ROWCOPY CRadUvaU3J5Base::RowCopyOf(const J5FRAMELAYOUT& layout, int32_t topDown)
{
    J5ROWCOPY copy;
    copy.width = layout.width;
    copy.height = layout.height;
    copy.bytesPerPixel = layout.bytesPerPixel;
    // This head's row order depends on the board information alone; topDown and the sensor's
    // orientation are not looked at.
    if (m_ProductId == J5_PRODUCT_KP73UV) {
        copy.order = m_Sensor && m_Sensor->IsBoardInfoAvailable(0, 0) ? J5_ROWS_REVERSED : J5_ROWS_REVERSED_SHIFTED;
        return copy;
    }
    if (m_TestPattern.load() || !m_Sensor)
        return copy;
    const int32_t orientation = m_Sensor->m_Geometry.m_ReadoutOrientation;
    const bool deliveredTopDown = orientation != 3 && orientation != 4;
    // The rows are reversed when the delivered and the wanted order differ. Orientation 1 with
    // topDown 1 is copied as read and with 0 reversed; orientation 3 is the other way round. Any
    // topDown other than 1 asks for bottom-up.
    copy.order = deliveredTopDown != (topDown == 1) ? J5_ROWS_REVERSED : J5_ROWS_AS_READ;
    copy.mirror = orientation == 2 || orientation == 4;
    return copy;
}

int32_t CRadUvaU3J5Base::ReadRingFrame(void* destination, bool slot0, int32_t topDown, J5SLOTRECORD* record)
{
    const J5FRAMELAYOUT layout = m_Ring.Layout();
    if (!(CurrentLayout() == layout))
        return 0;  // the region or depth changed since: the slot holds the old size
    const J5ROWCOPY copy = RowCopyOf(layout, topDown);
    // The pixels and the record are taken in one callback, so both belong to the same slot. A null
    // destination fetches the record alone.
    const bool read = m_Ring.Read(slot0, [&](const uint8_t* frame, const J5FRAMELAYOUT&, const J5SLOTRECORD& slot) {
        if (destination)
            CopyJ5Rows(static_cast<uint8_t*>(destination), frame, copy);
        if (record)
            *record = slot;
    });
    return read ? 1 : 0;
}

int32_t CRadUvaU3J5Base::GetImage(void* destination, uint64_t size, int32_t* counter, int32_t* wordA,
                                  int32_t* wordB, int32_t* wordC, int32_t* wordD, int32_t slot0, int32_t topDown)
{
    // Too small a buffer is refused before anything is copied. On either 0 the outputs are left
    // untouched, and null outputs are skipped.
    if (size < m_Ring.Layout().frameBytes)
        return 0;
    J5SLOTRECORD record;
    if (!ReadRingFrame(destination, slot0 != 0, topDown, &record))
        return 0;
    int32_t* outputs[5] = {counter, wordA, wordB, wordC, wordD};
    const int32_t values[5] = {record.counter, record.words[0], record.words[1], record.words[2], record.words[3]};
    for (int32_t i = 0; i < 5; ++i) {
        if (outputs[i])
            *outputs[i] = values[i];
    }
    return 1;
}

int32_t CRadUvaU3J5Base::GetLatestFrame(void* buffer, int32_t, int32_t, int32_t, int32_t topDown)
{
    // The answer is 0 with or without a frame, and no size is checked: the buffer must hold
    // GetFrameBytes() bytes. The newest frame then counts as read.
    ReadRingFrame(buffer, false, topDown, nullptr);
    m_Ring.MarkRead();
    return 0;
}

int32_t CRadUvaU3J5Base::GetFrameEx(void* destination, int32_t* counter, int32_t* wordA, int32_t* wordB,
                                    int32_t* wordC, int32_t* wordD, int32_t, int32_t, int32_t, int32_t topDown)
{
    // Passing the ring's own frame size makes GetImage's size test pass, so here too the caller
    // must bring a large enough buffer. GetImage's answer is not handed on.
    GetImage(destination, m_Ring.Layout().frameBytes, counter, wordA, wordB, wordC, wordD, 0, topDown);
    m_Ring.MarkRead();
    return 0;
}

int32_t CRadUvaU3J5Base::GetFrameWithInfo(void* destination, uint64_t* timestamp, int32_t* frameNumber,
                                          int32_t slot0)
{
    J5SLOTRECORD record;
    bool copied = ReadRingFrame(destination, false, 1, &record) != 0;
    if (slot0)
        copied = m_Ring.Read(true, [&](const uint8_t*, const J5FRAMELAYOUT&, const J5SLOTRECORD& slot) { record = slot; });
    // Without a frame the outputs keep their old values. RecordOf fills these two fields for KN58
    // only; other products give the record's defaults.
    if (copied && timestamp)
        *timestamp = record.timestamp;
    if (copied && frameNumber)
        *frameNumber = record.frameNumber;
    m_Ring.MarkRead();
    return 0;
}

int32_t CRadUvaU3J5Base::SnapShotToBuffer(void* destination, int32_t, int32_t, int32_t, int32_t topDown)
{
    if (!destination)
        return -2;
    // Reads slot 0, where SnapShot puts its frame. The answer is 0 even if that slot had nothing
    // to copy; only a null destination gives -2.
    ReadRingFrame(destination, true, topDown, nullptr);
    return 0;
}

// ---- snapshots: one frame into slot 0 on the caller's thread --------------------------------------------

int32_t CRadUvaU3J5Base::SnapShot()
{
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    EndRunningCapture();  // the device serves one reader at a time
    m_Error = 0;
    if (m_BuffersStale && m_Device)
        AllocateBuffers();
    if (!m_Device || !m_TransferBuffer)
        return 2;
    if (m_ProductId == J5_PRODUCT_KN58)
        return SnapShotKn58();
    if (IsJ5Group3310(m_ProductId))
        return SnapShotLine();
    const bool aux = m_ProductId == J5_PRODUCT_TIMESTAMPED;
    FX3FRAMEREQUEST request = {};
    request.ReceiveBuffer = m_TransferBuffer.get();
    request.BufferCapacity = m_TransferCapacity;
    request.AuxLength = uint32_t(m_Ring.Layout().frameBytes);
    if (aux)
        m_Device->SendVendorCommandC0();
    m_Device->OpenDevice();
    const uint32_t start = GetTickCount();
    // The tenth failure, or the first one after 10 s, ends the attempts. The answer is 0 in that
    // case too, so the loss shows only in GetErrorFlag; the line and KN58 forms return the error
    // itself.
    for (int32_t failures = 0;;) {
        const bool read = aux ? m_Device->ReadAuxPipe(&request) != 0
                              : m_Device->ReadStatusPacket(&request) &&
                                    ReadFramePayload(request, kSnapShotWaitMs) == J5_PAYLOAD_WHOLE;
        if (read) {
            J5SLOTRECORD record = RecordOf(aux ? nullptr : request.StatusPacket);
            // Takes the single byte at offset 32, so 0 to 255, where CaptureLoop reads four bytes
            // from there. m_LastCounter is not changed.
            record.counter = aux ? record.counter : request.StatusPacket[32];
            m_Ring.WriteSlot0(m_TransferBuffer.get(), m_Ring.Layout().frameBytes, record);
            break;
        }
        if (++failures >= kLoopGiveUp || GetTickCount() - start >= kTimestampedGiveUpMs) {
            m_Error = 1;
            break;
        }
        if (aux)
            m_Device->ResetDevice();
    }
    m_Device->CloseDevice();
    return 0;
}

int32_t CRadUvaU3J5Base::SnapShotLine()
{
    m_Device->OpenDevice();
    int32_t ok = 0;
    ReadFpgaRegister(63, &ok);
    ApplyPendingExposure();
    if (m_CaptureMode.load() == 3) {
        m_LastCounter = 0;
    } else {
        FX3FRAMEREQUEST request = {};
        request.ReceiveBuffer = m_TransferBuffer.get();
        request.BufferCapacity = m_TransferCapacity;
        uint64_t count = m_Ring.Layout().frameBytes;
        // On the caller's thread nothing could end an endless wait for a
        // trigger: every mode waits the frame time-out.
        if (m_Device->ReadImageRequest(&request, &count, m_FrameTimeout.load())) {
            m_Ring.WriteSlot0(m_TransferBuffer.get(), m_Ring.Layout().frameBytes, RecordOf(nullptr));
        } else {
            m_Device->CloseDevice();
            ResetPipes();
            m_Error = 1;
        }
    }
    m_Device->CloseDevice();
    if (m_Error.load())
        m_Ring.Signal();
    ReadFpgaRegister(112, &ok);
    ReadFpgaRegister(114, &ok);
    return m_Error.load();
}

int32_t CRadUvaU3J5Base::SnapShotKn58()
{
    FX3FRAMEREQUEST request = {};
    request.ReceiveBuffer = m_TransferBuffer.get();
    request.BufferCapacity = m_TransferCapacity;
    m_Device->OpenDevice();
    bool done = false;
    // A failed status read, a failed payload and one of another size each use up one of the five
    // attempts. From the second attempt on, the device is closed, the endpoint reset and the
    // device opened again first.
    for (int32_t attempt = 0; attempt < kKn58SnapShotAttempts && !done; ++attempt) {
        if (attempt > 0) {
            m_Device->CloseDevice();
            m_Device->ResetEndpoint(FX3_EP_DATA_IN);
            m_Device->OpenDevice();
        }
        ApplyPendingExposure();
        if (!m_Device->ReadStatusPacket(&request))
            continue;
        // Mode 3 counts as done with the counter alone; slot 0 keeps its earlier content.
        if (m_CaptureMode.load() == 3) {
            m_LastCounter = ReadU32(request.StatusPacket + 32);
            done = true;
        } else if (ReadFramePayload(request, m_FrameTimeout.load()) == J5_PAYLOAD_WHOLE) {
            m_Ring.WriteSlot0(m_TransferBuffer.get(), m_Ring.Layout().frameBytes, RecordOf(request.StatusPacket));
            done = true;
        }
    }
    if (!done)
        m_Error = 1;
    m_Device->CloseDevice();
    return m_Error.load();
}

float CRadUvaU3J5Base::GetMeasuredFrameRate() { return m_FrameRate.load(); }

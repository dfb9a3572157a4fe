// The continuous capture of a USB2 camera: the capture thread reads each
// frame straight into a ring slot and hands the newest one to the reader.
#include "drivers/usb2/ZCMSdkLib.h"

#include "drivers/usb2/link/Usb2Link.h"
#include "platform/ThreadPriority.h"
#include "platform/TickCount.h"

namespace {

constexpr uint32_t kRateWindowMs = 1000;
constexpr uint32_t kCancelPollMs = 10;
// Passes only from ReadFrame to the capture loop; being negative, it cannot be taken for USB2_OK
// or for a positive error code.
constexpr int32_t kShortRetry = -1;

USB2_COMMAND_BLOCK FrameRequest()
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_REQUEST_FRAME;
    return block;
}

}  // namespace

int32_t CZCMSdkLib::StartCapture()
{
    if (m_StopFlag.load() == 0)
        return USB2_ERR_RUNNING;
    if (m_CaptureThread.joinable())
        return USB2_ERR_RUNNING;  // a run that ended by itself waits for its StopCapture
    // The writer passes over the slot the reader holds, so a ring of one slot would leave it
    // nowhere to go.
    if (!m_pTransferBuffer || m_Ring.size() < 2)
        return USB2_ERR_MEMORY;
    if (!FrameSizeHeld())
        return OpenFailure();
    m_TapLine.assign(size_t(m_ActiveWidth), 0);
    StartTransfer();
    // The run's state is cleared before the thread exists. An end event still set from the last
    // run would make CancelRun return without aborting the pending read.
    m_CaptureEnd.Reset();
    m_CaptureError.store(0);
    m_FrameCount.store(0);
    m_LostFrames.store(0);
    m_ErrorFlag.store(0);
    m_Writer.store(0);
    m_Reader.store(0);
    // Must be 0 before the launch: the thread tests it before its first read and would otherwise
    // end with no frame.
    m_StopFlag.store(0);
    if (!LaunchCaptureThread()) {
        // Without this the next StartCapture would answer that a capture is running.
        m_StopFlag.store(1);
        return USB2_ERR_MEMORY;
    }
    SetCaptureThreadPriority(m_CaptureThread.native_handle());
    return USB2_OK;
}

bool CZCMSdkLib::LaunchCaptureThread()
{
    try {
        m_CaptureThread = std::thread([this] { CaptureThreadProc(); });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

// Needs m_StopFlag set first. One abort is not enough: it can fall just before the thread begins a
// read, or before the link is published, so it is repeated every 10 ms until the thread signals
// its end.
void CZCMSdkLib::CancelRun()
{
    while (m_CaptureEnd.Wait(kCancelPollMs) != WAIT_OBJECT_0) {
        std::lock_guard<std::mutex> lock(m_CaptureLinkLock);
        if (m_CaptureLink)
            m_CaptureLink->Abort(USB2_PIPE_IMAGE);
    }
}

int32_t CZCMSdkLib::StopCapture()
{
    // Without a run this still lets the single-frame handle go.
    if (!m_CaptureThread.joinable()) {
        CloseDevice();
        return USB2_OK;
    }
    m_StopFlag.store(1);
    CancelRun();
    m_CaptureThread.join();
    CloseDevice();
    m_ErrorFlag.store(0);
    // Read after the join, so the code is final. A run that ended by itself comes through here
    // too: its end event is already set, and its error is reported now.
    return m_CaptureError.load();
}

// Asks for one frame, then reads it into the slot. The retry is granted once per run, not per
// frame: the first short read gives -1, a later one 19, even with whole frames in between. A read
// that fails outright is not retried.
int32_t CZCMSdkLib::ReadFrame(HUSB2 handle, uint8_t* slot, uint32_t bytes, bool& retryLeft)
{
    USB2_COMMAND_BLOCK request = FrameRequest();
    uint32_t moved = 0;
    {
        // Another thread's register command holds this lock from its block
        // to its reply: the request must not fall in between, or the camera
        // drops that reply.
        const std::shared_ptr<CUsb2Link> link = Usb2LinkOf(handle);
        // Held for the request alone, so other threads' register commands can go out while the
        // image is read.
        std::lock_guard<std::mutex> guard(link->CommandLock());
        Usb2PipeTransfer(handle, USB2_PIPE_COMMAND, USB2_BLOCK_BYTES, request.bytes, &moved, 0);
    }
    const int32_t status = m_CaptureAlternate.load()
                               ? Usb2PipeTransferAlt(handle, USB2_PIPE_IMAGE, bytes, slot, &moved, 1)
                               : Usb2PipeTransfer(handle, USB2_PIPE_IMAGE, bytes, slot, &moved, 1);
    if (status == USB2_PRIM_OK && moved == bytes)
        return USB2_OK;
    if (status == USB2_PRIM_OK && retryLeft) {
        retryLeft = false;
        return kShortRetry;
    }
    return USB2_ERR_FRAME;
}

void CZCMSdkLib::CountFrame(uint32_t& windowStart, uint32_t& windowFrames)
{
    m_FrameCount.fetch_add(1);
    ++windowFrames;
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. 31 frames in 1033 ms give 31
    // * 1000 / 1033, about 30.0 frames per second. The rate changes only when a frame arrives, so
    // it keeps its last value while none do.
    if (now - windowStart > kRateWindowMs) {
        m_MeasuredFrameRate.store(float(windowFrames) * 1000.0f / float(now - windowStart));
        windowStart = now;
        windowFrames = 0;
    }
}

void CZCMSdkLib::CaptureThreadProc()
{
    const uint32_t bytes = uint32_t(FrameBytes());
    m_MeasuredFrameRate.store(0.0f);
    HUSB2 handle = nullptr;
    if (Usb2OpenDevice(&handle, m_DevicePath) != 1) {
        m_CaptureError.store(OpenFailure());
    } else {
        {
            std::lock_guard<std::mutex> lock(m_CaptureLinkLock);
            // From here CancelRun can abort this thread's pending read.
            m_CaptureLink = Usb2LinkOf(handle);
        }
        uint32_t windowStart = GetTickCount();
        uint32_t windowFrames = 0;
        bool retryLeft = true;
        int32_t slot = m_Writer.load();
        while (m_StopFlag.load() == 0) {
            const int32_t result = ReadFrame(handle, m_Ring[size_t(slot)].get(), bytes, retryLeft);
            const bool dropped = AfterFrameRead(handle);
            // Tested before the result is judged: the cancelled read looks like a failed one and
            // would be counted as lost and reported as 19.
            if (m_StopFlag.load() != 0)
                break;  // a stop cancels the pending read: the run ends without error
            if (dropped)
                continue;
            // Done for a retry as well as for a failure. The slot can serve as scratch because it
            // has not been handed over yet.
            if (result != USB2_OK)
                DropRestOfFrame(*Usb2LinkOf(handle), m_Ring[size_t(slot)].get(), bytes);
            if (result == kShortRetry)
                continue;
            if (result != USB2_OK) {
                m_CaptureError.store(USB2_ERR_FRAME);
                break;
            }
            ClearPastTransfer(m_Ring[size_t(slot)].get());
            if (m_DualTap && !m_Transfer16Bit)
                UnfoldDualTapLines(m_Ring[size_t(slot)].get(), m_TapLine.data());
            // The slot must be finished before this call; afterwards the reader may take it.
            slot = AdvanceWriter(slot);
            CountFrame(windowStart, windowFrames);
        }
        {
            // Withdrawn under the lock before the handle closes, so that CancelRun cannot abort on
            // a link being closed.
            std::lock_guard<std::mutex> lock(m_CaptureLinkLock);
            m_CaptureLink.reset();
        }
        Usb2CloseDevice(&handle);
    }
    // Raised before the stop flag, so whoever sees this run stopped can already see its error.
    if (m_CaptureError.load() == USB2_ERR_FRAME)
        m_ErrorFlag.store(1);
    m_StopFlag.store(1);
    m_CaptureEnd.Set();
}

void CZCMSdkLib::DropRestOfFrame(CUsb2Link& link, uint8_t* scratch, uint32_t bytes)
{
    // Counts each incomplete read: a short one that is retried and a second that ends the run make
    // 2.
    m_LostFrames.fetch_add(1);
    link.Drain(USB2_PIPE_IMAGE, scratch, bytes);
}

int32_t CZCMSdkLib::OpenFailure() const
{
    return m_DevicePath[0] ? USB2_ERR_FRAME : USB2_ERR_NO_HANDLE;
}

// ---- single frames ---------------------------------------------------------------------------------

int32_t CZCMSdkLib::Snapshot()
{
    if (!m_pTransferBuffer)
        return USB2_ERR_MEMORY;
    if (!FrameSizeHeld()) {
        m_SnapshotStatus.store(USB2_ERR_FRAME);
        return OpenFailure();
    }
    std::shared_ptr<CUsb2Link> link;
    {
        // The handle opened here is kept for later snapshots. The lock is released before the
        // read, so CloseDevice can get in and cancel it; the local link pointer keeps the link
        // alive meanwhile.
        std::lock_guard<std::mutex> lock(m_DeviceLock);
        if (!m_hSnapshotDevice && Usb2OpenDevice(&m_hSnapshotDevice, m_DevicePath) != 1) {
            m_hSnapshotDevice = nullptr;
            m_SnapshotStatus.store(USB2_ERR_FRAME);
            return OpenFailure();
        }
        link = m_SnapshotLink = Usb2LinkOf(m_hSnapshotDevice);
    }
    StartTransfer();
    const uint32_t bytes = uint32_t(FrameBytes());
    uint32_t moved = 0;
    const bool whole = link->Transfer(USB2_PIPE_IMAGE, m_pTransferBuffer.get(), bytes, &moved) == USB2_PRIM_OK &&
                       moved == bytes;
    if (!whole)
        link->Drain(USB2_PIPE_IMAGE, m_pTransferBuffer.get(), bytes);  // a close meanwhile cancels it
    // The buffer holds new data, so GetImage has to unfold it again.
    m_SnapshotUnfolded = false;
    {
        std::lock_guard<std::mutex> lock(m_DeviceLock);
        m_SnapshotLink.reset();
    }
    if (whole) {
        ClearPastTransfer(m_pTransferBuffer.get());
        m_SnapshotStatus.store(USB2_OK);
        return USB2_OK;
    }
    CloseDevice();
    // Stored after CloseDevice, which sets the status to 21.
    m_SnapshotStatus.store(USB2_ERR_FRAME);
    return USB2_ERR_FRAME;
}

void CZCMSdkLib::CloseDevice()
{
    std::lock_guard<std::mutex> lock(m_DeviceLock);
    if (m_SnapshotLink)
        m_SnapshotLink->Abort(USB2_PIPE_IMAGE);
    Usb2CloseDevice(&m_hSnapshotDevice);
    m_SnapshotStatus.store(USB2_ERR_RUNNING);
}

int32_t CZCMSdkLib::EndSnapshot()
{
    return m_SnapshotStatus.load();
}

int32_t CZCMSdkLib::GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind)
{
    if (!buffer)
        return USB2_ERR_NULL_BUFFER;
    if (!m_pTransferBuffer)
        return USB2_ERR_MEMORY;
    // Unfolding works in place and would scramble lines already rebuilt, so repeated calls for one
    // snapshot do it once.
    if (m_DualTap && !m_Transfer16Bit && !m_SnapshotUnfolded) {
        m_TapLine.assign(size_t(m_ActiveWidth), 0);
        UnfoldDualTapLines(m_pTransferBuffer.get(), m_TapLine.data());
        m_SnapshotUnfolded = true;
    }
    return ConvertFrame(m_pTransferBuffer.get(), buffer, color, autoWhite, outputKind);
}

// ---- the reader ----------------------------------------------------------------------------------

int32_t CZCMSdkLib::ConvertFrame(const uint8_t* frame, void* buffer, int32_t color, int32_t autoWhite,
                                 int32_t outputKind)
{
    uint8_t* out = static_cast<uint8_t*>(buffer);
    // A scan mode other than 1 or 3 leaves the buffer untouched and answers 0.
    if (outputKind == 1) {
        if (m_ScanMode == 1)
            return ExtractImage(buffer, frame);
        if (m_ScanMode == 3)
            return ExtractInterlacedImage(buffer, frame);
        return USB2_OK;
    }
    if (m_ScanMode == 1)
        return ConvertRoiToRgb24(out, frame, color, autoWhite);
    if (m_ScanMode == 3)
        return ConvertToRgb(out, frame, color, autoWhite);
    return USB2_OK;
}

int32_t CZCMSdkLib::ConvertRingBuffer(int32_t slot, void* buffer, int32_t color, int32_t autoWhite,
                                      int32_t outputKind)
{
    if (slot < 0 || size_t(slot) >= m_Ring.size())
        return USB2_ERR_MEMORY;
    const int32_t result = ConvertFrame(m_Ring[size_t(slot)].get(), buffer, color, autoWhite, outputKind);
    std::lock_guard<std::mutex> lock(m_HandOff);
    // Moved on only after the conversion, whatever its result, because the writer passes over the
    // reader's slot. In a ring of 4, slot 2 leads to 3 and slot 3 to 0.
    m_Reader.store(slot + 1 >= m_RingCount ? 0 : slot + 1);
    return result;
}

int32_t CZCMSdkLib::GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind)
{
    if (!buffer)
        return USB2_ERR_NULL_BUFFER;
    return ConvertRingBuffer(m_Reader.load(), buffer, color, autoWhite, outputKind);
}

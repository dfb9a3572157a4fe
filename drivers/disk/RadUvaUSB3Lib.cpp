/*
 * Drives a camera through sector reads and writes on a disk and streams its frames on one capture
 * thread. StartCaptureThread makes the ring and launches the thread, which claims a slot, reads a
 * frame into it and stamps it with a rising number; GetLatestFrame claims the newest stamped slot
 * and copies it out. m_SlotLock guards the numbers and the copy claim, m_TurnLock the turn count
 * and the end flag that waiters watch, and m_State with m_StopAsked carries requests to the
 * thread. PauseCapture and ResumeCapture bracket register writes that must not fall into a frame
 * read.
 */
#include "drivers/disk/RadUvaUSB3Lib.h"

#include "drivers/disk/DiskEnumValue.h"
#include "drivers/disk/DiskRingSlots.h"
#include "platform/BlockDeviceList.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

// The ring helpers take the sequences as one fixed-size value, so its size and the slot count must
// change together.
static_assert(USB3DISK_SLOTS == std::tuple_size_v<DISKRINGNUMBERS>);

namespace {

constexpr uint32_t kMaxTimeout = 10000;
constexpr uint32_t kRegisterReadPause = 10;
constexpr uint32_t kCameraPausedTurn = 10;
constexpr uint32_t kUSB3LibRateWindow = 1000;
// How often a wait looks at the tick clock.
constexpr auto kCameraWaitSlice = std::chrono::milliseconds(1);

// The divisor of a window mode for the transfer and the image size.
int32_t TransferDivisor(int32_t mode)
{
    return mode == 1 ? 2 : mode == 2 ? 4 : mode == 3 ? 8 : 1;
}

// The divisor of a window mode for the copy out: the sensor binning modes
// 17 and 18 deliver half and quarter frames in a full-size transfer.
int32_t CopyDivisor(int32_t mode)
{
    return mode == 17 ? 2 : mode == 18 ? 4 : TransferDivisor(mode);
}

// The bytes of a copied frame of a window; 0 for a window without pixels.
uint64_t CopiedFrameBytes(int32_t width, int32_t height, int32_t mode)
{
    const int32_t divisor = CopyDivisor(mode);
    if (width <= 0 || height <= 0)
        return 0;
    return uint64_t(width / divisor) * uint64_t(height / divisor);
}

}  // namespace

std::vector<BLOCKDEVICE> CRadUvaUSB3Lib::CandidateDisks(const char* pattern, int32_t most)
{
    std::vector<BLOCKDEVICE> disks;
    for (const BLOCKDEVICE& disk : GetBlockDeviceLister().ListUnusedUsbDisks()) {
        if (int32_t(disks.size()) < most && IsDiskCameraValue(DiskEnumValue(disk), pattern))
            disks.push_back(disk);
    }
    return disks;
}

CRadUvaUSB3Lib::~CRadUvaUSB3Lib()
{
    // The derived part is already destroyed here, so the StopCapture inside is the base's. A model
    // whose overrides the thread calls has to end the thread in its own destructor.
    CRadUvaUSB3Lib::CloseDevice();
}

void CRadUvaUSB3Lib::ConstructModel(const DISKCAMERAMODEL& model)
{
    m_ModelId = model.modelCode;
    m_Pattern = model.pattern;
    m_RoiWidth = model.width;
    m_RoiHeight = model.height;
    // Without this the asked frame would be 0 bytes, and CopyFitsAskedFrame would refuse every
    // frame until the first SetROI.
    NoteAskedWindow(model.width, model.height, 0);
    CountDevices(m_Pattern);
    if (IsDevicePresent(0)) {
        m_DeviceIndex = 0;
        // The result is dropped on purpose of the flow: a disk that matched the pattern may still
        // fail to open, and the object then stays without a disk until a later open. As this runs
        // in a constructor, the call reaches no override below the class being constructed.
        OpenDevice();
    }
}

// ---- units ------------------------------------------------------------------------------

int32_t CRadUvaUSB3Lib::CountDevices(const char* pattern)
{
    m_DeviceCount = int32_t(CandidateDisks(pattern, USB3DISK_MAX_DISKS).size());
    // Counting also selects unit 0 again, so a later OpenDevice without an index opens the first
    // unit.
    m_DeviceIndex = 0;
    return 0;
}

int32_t CRadUvaUSB3Lib::Open(int32_t index)
{
    // Checked against the last count: a unit plugged in since then is refused until CountDevices
    // runs again.
    if (!IsDevicePresent(index))
        return 1;
    m_DeviceIndex = index;
    return OpenDevice() ? 0 : 1;
}

std::vector<BLOCKDEVICE> CRadUvaUSB3Lib::CameraDisks(int32_t most)
{
    const CBlockDeviceLister& lister = GetBlockDeviceLister();
    std::vector<BLOCKDEVICE> cameras;
    // The limit applies to the pattern matches, before the identification read, so a disk that
    // matches but does not read as the camera still uses up a place.
    for (const BLOCKDEVICE& disk : CandidateDisks(m_Pattern, most)) {
        std::unique_ptr<IBlockDevice> shared = lister.OpenBlockDevice(disk, BLOCKACCESS::ReadShared);
        if (shared && ReadsAsDiskCamera(*shared, m_ModelId))
            cameras.push_back(disk);
    }
    return cameras;
}

bool CRadUvaUSB3Lib::IsUnitAttached(int32_t index)
{
    return index >= 0 && int32_t(CameraDisks(USB3DISK_MAX_DISKS).size()) > index;
}

// Identification reads are shared and read-only, so a disk that another
// object holds keeps its place in the count; only the n-th match is opened
// for writing, and only when it reads as the camera once more.
int32_t CRadUvaUSB3Lib::OpenDevice()
{
    // The disk held so far is let go; a capture thread never outlives it.
    if (m_Thread.joinable()) {
        StopCapture();
        // StopCapture may return while the thread is still inside a transfer. The thread reads
        // through m_hDisk, so it must be joined before the reset below.
        JoinCaptureThread();
    }
    m_hDisk.reset();
    m_DiskGone = false;
    const std::vector<BLOCKDEVICE> cameras = CameraDisks(USB3DISK_MAX_DISKS);
    // The index counts only disks that read as the camera, while m_DeviceCount counts pattern
    // matches. Open can therefore pass its presence check and still fail here.
    if (m_DeviceIndex < 0 || m_DeviceIndex >= int32_t(cameras.size()))
        return 0;
    const BLOCKDEVICE& disk = cameras[size_t(m_DeviceIndex)];
    m_hDisk = CDiskCameraLink::Identify(GetBlockDeviceLister().OpenBlockDevice(disk, BLOCKACCESS::ReadWriteExclusive),
                                        m_ModelId);
    return m_hDisk ? 1 : 0;
}

void CRadUvaUSB3Lib::CloseDevice()
{
    StopCapture();
    JoinCaptureThread();
    m_hDisk.reset();
}

// ---- sizes ------------------------------------------------------------------------------

int32_t CRadUvaUSB3Lib::BinningDivisor(int32_t mode)
{
    return TransferDivisor(mode);
}

uint32_t CRadUvaUSB3Lib::GetFrameBufferSize()
{
    // Modes 17 and 18 give 1 here: their transfer keeps full size and only the copy out is
    // smaller.
    const int32_t divisor = TransferDivisor(m_RoiMode);
    const uint64_t bytes = uint64_t(m_RoiWidth / divisor) * uint64_t(m_RoiHeight / divisor);
    // Adding one less than a sector before the division rounds up, and a size that is already
    // whole sectors stays as it is.
    return uint32_t((bytes + USB3DISK_SECTOR - 1) / USB3DISK_SECTOR * USB3DISK_SECTOR);
}

uint32_t CRadUvaUSB3Lib::GetImageSize()
{
    const int32_t divisor = TransferDivisor(m_RoiMode);
    // Each row is padded to a multiple of 4 bytes: a width of 1001 in mode 2 gives 250, padded to
    // 252.
    const uint32_t row = (uint32_t(m_RoiWidth / divisor) + 3) / 4 * 4;
    return row * uint32_t(m_RoiHeight / divisor);
}

void CRadUvaUSB3Lib::GetROI(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* mode)
{
    *x = m_RoiX;
    *y = m_RoiY;
    *width = m_RoiWidth;
    *height = m_RoiHeight;
    *mode = m_RoiMode;
}

int32_t CRadUvaUSB3Lib::SetROI(int32_t, int32_t, int32_t width, int32_t height, int32_t mode)
{
    NoteAskedWindow(width, height, mode);
    return USB3DISK_REFUSED;
}

void CRadUvaUSB3Lib::NoteAskedWindow(int32_t width, int32_t height, int32_t mode)
{
    m_AskedWidth = width;
    m_AskedHeight = height;
    m_AskedMode = mode;
}

int32_t CRadUvaUSB3Lib::SetTransferTimeout(uint32_t milliseconds)
{
    if (milliseconds >= 1 && milliseconds <= kMaxTimeout)
        m_TransferTimeout = int32_t(milliseconds);
    return 0;
}

// ---- capture ----------------------------------------------------------------------------

int32_t CRadUvaUSB3Lib::StartCapture()
{
    return StartCaptureThread(USB3DISK_RUNNING, true);
}

int32_t CRadUvaUSB3Lib::StartOneShot()
{
    return StartCaptureThread(USB3DISK_ONE_FRAME, true);
}

int32_t CRadUvaUSB3Lib::StartCaptureThread(int32_t state, bool sendStart)
{
    // A thread that was asked to stop does not count as running, so a start right after a stop
    // passes here and waits in JoinThread instead.
    if (CaptureRunning())
        return USB3DISK_REFUSED;
    JoinThread();  // a thread that ended on an error, or still ends after a stop
    {
        std::lock_guard<std::mutex> lock(m_SlotLock);
        for (SLOT& slot : m_Slot) {
            // Sized for the window at this moment. When the window grows later, the thread reads
            // no more than this size and FitsAskedFrame refuses the copy.
            slot.buffer = std::make_unique<CAlignedBuffer>(GetFrameBufferSize());
            slot.sequence = 0;
        }
        m_FrameCounter = 0;
        m_CopySlot = -1;
    }
    // Has to restart with m_FrameCounter: if it stayed at 500, WaitForFrame would report nothing
    // new until frame 501.
    m_LastDelivered = 0;
    // Without an open disk the command is skipped and the thread still starts; the base's first
    // read then fails and leaves the error state.
    if (sendStart && m_hDisk && !SendCommand(USB3DISK_CMD_START, 0, 0, 0)) {
        FreeRing();
        return USB3DISK_NOT_STARTED;
    }
    // Set before the thread exists, because the thread's loop test reads it first.
    m_State = state;
    {
        std::lock_guard<std::mutex> turn(m_TurnLock);
        // Cleared before the launch, so that a waiter does not take the previous thread's end for
        // this one's.
        m_ThreadEnded = false;
    }
    m_Thread = std::thread([this] { CaptureThreadProc(); });
    return USB3DISK_DONE;
}

int32_t CRadUvaUSB3Lib::StopCapture()
{
    if (m_Thread.joinable()) {
        // The flag is needed beside the state, because the state may be changed again before the
        // thread looks at it.
        m_StopAsked = true;
        m_State = USB3DISK_STOPPING;
        // A thread that does not end soon is held in a transfer: it ends
        // by itself once the transfer returns.
        if (!WaitTurns(USB3DISK_STOP_WAIT_MS, [this] { return m_ThreadEnded; })) {
            // Callers see idle at once, but idle does not end the thread's loop; m_StopAsked does,
            // and it stays set. The ring is not freed on this path, since the transfer may still
            // be writing into a slot.
            m_State = USB3DISK_IDLE;
            return USB3DISK_DONE;
        }
    }
    // Also reached without a thread, which frees the ring that GetImage leaves behind.
    JoinCaptureThread();
    return USB3DISK_DONE;
}

void CRadUvaUSB3Lib::JoinCaptureThread()
{
    // The join comes first: the thread writes into the ring and may still change the state, so
    // both are settled only after it has ended.
    JoinThread();
    m_State = USB3DISK_IDLE;
    FreeRing();
}

bool CRadUvaUSB3Lib::CaptureThreadLeft()
{
    return m_Thread.joinable() && m_StopAsked;
}

int32_t CRadUvaUSB3Lib::GetImage(void* buffer, int32_t, int32_t, int32_t)
{
    if (m_Thread.joinable()) {
        const uint32_t timeout = uint32_t(m_TransferTimeout.load());
        // A one-shot thread ends by itself after its frame. On a time-out the stopping state ends
        // the status polls, and the join below still waits for a transfer in progress.
        if (!WaitTurns(timeout, [this] { return m_ThreadEnded; }))
            m_State = USB3DISK_STOPPING;
        // Only the thread is joined here; JoinCaptureThread would free slot 0 before the copy.
        JoinThread();
    }
    m_State = USB3DISK_IDLE;
    bool finished = false;
    {
        std::lock_guard<std::mutex> lock(m_SlotLock);
        finished = m_Slot[0].buffer && m_Slot[0].sequence > 0;
    }
    // When no frame was finished, the buffer stays untouched and the result is still 0.
    if (buffer && finished && !CopySlot(0, buffer))
        return USB3DISK_REFUSED;
    return USB3DISK_DONE;
}

void CRadUvaUSB3Lib::JoinThread()
{
    if (m_Thread.joinable())
        m_Thread.join();
    // Cleared only after the join: earlier, a thread in the idle state would lose its reason to
    // end.
    m_StopAsked = false;
}

void CRadUvaUSB3Lib::FreeRing()
{
    std::lock_guard<std::mutex> lock(m_SlotLock);
    for (SLOT& slot : m_Slot) {
        slot.buffer.reset();
        slot.sequence = 0;
    }
}

int32_t CRadUvaUSB3Lib::NewestSlot() const
{
    return NewestRingSlot(RingNumbers(m_Slot, &SLOT::sequence));
}

// The slot the thread fills next (NextRingTarget). Its sequence goes to 0
// so that no caller takes it while it is being written.
int32_t CRadUvaUSB3Lib::ClaimTarget(int32_t state)
{
    std::lock_guard<std::mutex> lock(m_SlotLock);
    // The choice and the zeroing share one lock, so GetLatestFrame cannot claim the slot between
    // the two.
    const int32_t target =
        NextRingTarget(RingNumbers(m_Slot, &SLOT::sequence), m_CopySlot, state == USB3DISK_ONE_FRAME);
    m_Slot[target].sequence = 0;
    return target;
}

void CRadUvaUSB3Lib::FinishTarget(int32_t slot, bool read)
{
    std::lock_guard<std::mutex> lock(m_SlotLock);
    // Numbers start at 1, as 0 marks an unfinished slot. After a failed read the slot keeps its 0
    // and the counter does not move.
    if (read)
        m_Slot[slot].sequence = ++m_FrameCounter;
}

void CRadUvaUSB3Lib::CaptureThreadProc()
{
    uint32_t since = GetTickCount();
    int32_t frames = 0;
    for (int32_t state = m_State; state != USB3DISK_STOPPING && !m_StopAsked; state = m_State) {
        if (state == USB3DISK_RUNNING || state == USB3DISK_ONE_FRAME) {
            const int32_t target = ClaimTarget(state);
            CAlignedBuffer& buffer = *m_Slot[target].buffer;
            // A window that grew since the start is read no further than the slot.
            const uint32_t bytes = uint32_t(std::min<uint64_t>(buffer.Size(), GetFrameBufferSize()));
            const DISKREAD got = ReadIntoSlot(target, buffer.Data(), bytes);
            FinishTarget(target, got == DISKREAD::Frame);
            // A stop or pause asked meanwhile keeps its state, and the
            // thread goes round to it.
            if (got == DISKREAD::Failed && m_State.compare_exchange_strong(state, USB3DISK_FAILED))
                break;
            if (got == DISKREAD::Frame) {
                // Only a whole frame ends a one-shot; after NoFrame the loop tries again. The
                // exchange leaves a stop made meanwhile in place.
                if (state == USB3DISK_ONE_FRAME)
                    m_State.compare_exchange_strong(state, USB3DISK_STOPPING);
                CountFrame(since, frames);
            }
        }
        // Noted after the read, so a waiter that sees the count move knows that this turn's
        // transfer is over. Paused turns count too.
        NoteTurn();
        if (m_State == USB3DISK_PAUSED)
            Sleep(kCameraPausedTurn);
    }
    std::lock_guard<std::mutex> turn(m_TurnLock);
    // Set last and under the lock: m_Thread stays joinable after its body ends, so this flag is
    // how others tell a finished thread from a running one.
    m_ThreadEnded = true;
    m_Turned.notify_all();
}

// A read that a stop or pause ended is no failure: the thread goes round.
DISKREAD CRadUvaUSB3Lib::ReadIntoSlot(int32_t, uint8_t* buffer, uint32_t bytes)
{
    if (ReadImage(buffer, bytes) == 1)
        return DISKREAD::Frame;
    // A poll time-out while frames are still wanted counts as failed and ends the capture.
    return ReadingState(m_State) && !m_StopAsked ? DISKREAD::Failed : DISKREAD::NoFrame;
}

bool CRadUvaUSB3Lib::CaptureRunning()
{
    std::lock_guard<std::mutex> turn(m_TurnLock);
    return m_Thread.joinable() && !m_ThreadEnded && !m_StopAsked;
}

void CRadUvaUSB3Lib::CountFrame(uint32_t& since, int32_t& frames)
{
    ++frames;
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives 32
    // ms.
    const uint32_t elapsed = GetTickCount() - since;
    if (elapsed > kUSB3LibRateWindow) {
        // 30 frames in 1200 ms give 25.0. The rate keeps its old value until more than a second
        // has passed and a frame arrives.
        m_FrameRate = float(frames) * 1000.0f / float(elapsed);
        frames = 0;
        since = GetTickCount();
    }
}

void CRadUvaUSB3Lib::NoteTurn()
{
    std::lock_guard<std::mutex> turn(m_TurnLock);
    ++m_Turns;
    m_Turned.notify_all();
}

template <typename Pred>
bool CRadUvaUSB3Lib::WaitTurns(uint32_t ms, Pred pred)
{
    const uint32_t start = GetTickCount();
    std::unique_lock<std::mutex> turn(m_TurnLock);
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // wait of 0 ms. It runs with m_TurnLock held, so it must not take that lock itself.
    while (!pred()) {
        if (GetTickCount() - start >= ms)
            return false;
        m_Turned.wait_for(turn, kCameraWaitSlice);
    }
    return true;
}

int32_t CRadUvaUSB3Lib::WaitForFrame()
{
    // The error state comes first, so a finished frame not yet fetched is not reported after a
    // failure.
    if (m_State == USB3DISK_FAILED)
        return 1;
    if (m_StopAsked)
        return 2;  // stopped; the thread still ends
    std::lock_guard<std::mutex> lock(m_SlotLock);
    for (const SLOT& slot : m_Slot) {
        // With frame 4 delivered last and slots numbered 5, 0 and 3, the 5 makes this answer 3.
        if (slot.sequence > m_LastDelivered)
            return 3;
    }
    return 2;
}

int32_t CRadUvaUSB3Lib::GetLatestFrame(void* buffer, int32_t, int32_t, int32_t)
{
    int32_t newest = -1;
    {
        std::lock_guard<std::mutex> lock(m_SlotLock);
        newest = NewestSlot();
        // The claim is made under the lock and the copy runs outside it, so the thread can go on
        // filling other slots during a long copy.
        if (newest >= 0 && m_Slot[newest].buffer)
            m_CopySlot = newest;
        else
            newest = -1;
    }
    // No frame yet, or a null buffer, counts as done with nothing written; in both cases
    // m_LastDelivered stays as it was.
    const bool copied = newest < 0 || !buffer || CopySlot(newest, buffer);
    std::lock_guard<std::mutex> lock(m_SlotLock);
    m_CopySlot = -1;
    return copied ? USB3DISK_DONE : USB3DISK_REFUSED;
}

// The slot is claimed (or the thread has ended): its bytes stay put.
bool CRadUvaUSB3Lib::CopySlot(int32_t slot, void* destination)
{
    const bool fits = FitsAskedFrame(m_Slot[slot]);
    if (fits)
        CopyOut(destination, m_Slot[slot].buffer->Data());
    std::lock_guard<std::mutex> lock(m_SlotLock);
    // Noted even when the frame did not fit; otherwise WaitForFrame would go on announcing a frame
    // that cannot be handed out.
    m_LastDelivered = m_Slot[slot].sequence;
    return fits;
}

// The slot holds a whole transfer of the current window, and the copy is
// no larger than the frame the caller asked for (its buffer).
bool CRadUvaUSB3Lib::FitsAskedFrame(const SLOT& slot)
{
    return slot.buffer->Size() >= GetFrameBufferSize() && CopyFitsAskedFrame();
}

bool CRadUvaUSB3Lib::CopyFitsAskedFrame() const
{
    // With 640 x 480 in mode 0 asked for, 307200 bytes are allowed. A 1280 x 960 window in mode 0
    // needs 1228800 and is refused; in mode 1 it needs 307200 and passes.
    return CopyBytes() <= CopiedFrameBytes(m_AskedWidth, m_AskedHeight, m_AskedMode);
}

uint64_t CRadUvaUSB3Lib::CopyBytes() const
{
    return CopiedFrameBytes(m_RoiWidth, m_RoiHeight, m_RoiMode);
}

void CRadUvaUSB3Lib::CopyOut(void* destination, const uint8_t* slot)
{
    // The copy divisor is never smaller than the transfer divisor, so for the same window this
    // reads no more than a full transfer holds.
    std::memcpy(destination, slot, size_t(CopyBytes()));
}

int32_t CRadUvaUSB3Lib::PauseCapture()
{
    int32_t running = USB3DISK_RUNNING;
    // Only continuous capture can be paused. In other states the answer is 0, on which UnderPause
    // goes on with its write and ResumeCapture does nothing.
    if (!m_State.compare_exchange_strong(running, USB3DISK_PAUSED))
        return 0;
    // The wait starts after the state is set: the next turn noted ends any read begun before, and
    // the thread then finds the paused state at its loop test.
    if (WaitForFrameEvent())
        return 1;
    int32_t pausedState = USB3DISK_PAUSED;
    // Exchanged rather than stored, so that a stop or failure that came during the wait is not
    // overwritten with running.
    m_State.compare_exchange_strong(pausedState, USB3DISK_RUNNING);
    return -1;
}

// Only a paused capture runs again: a thread that failed meanwhile keeps
// its error state.
void CRadUvaUSB3Lib::ResumeCapture(int32_t paused)
{
    int32_t pausedState = USB3DISK_PAUSED;
    if (paused)
        m_State.compare_exchange_strong(pausedState, USB3DISK_RUNNING);
}

int32_t CRadUvaUSB3Lib::WaitForFrameEvent()
{
    // Test and set are one step, so of two callers at once only one waits and the other gets 0
    // immediately.
    if (m_Waiting.exchange(true))
        return 0;
    uint64_t seen = 0;
    {
        std::lock_guard<std::mutex> turn(m_TurnLock);
        seen = m_Turns;
    }
    // A thread that ended has answered too.
    const bool turned = WaitTurns(USB3DISK_PAUSE_WAIT_MS, [&] { return m_Turns != seen || m_ThreadEnded; });
    m_Waiting = false;
    return turned ? 1 : 0;
}

int32_t CRadUvaUSB3Lib::ReadImage(uint8_t* buffer, uint32_t bytes)
{
    // m_State goes in by reference, so the poll loop notices a stop or pause made while it runs.
    return m_hDisk && ReadImageOn(*m_hDisk, m_PollSector->Data(), buffer, bytes, m_State) ? 1 : 0;
}

// The polls follow each other without a pause: each is a transfer of its own.
bool CRadUvaUSB3Lib::ReadImageOn(CDiskCameraLink& disk, uint8_t* status, uint8_t* buffer, uint32_t bytes,
                                 const std::atomic<int32_t>& state)
{
    if (!status)
        return false;
    const uint32_t start = GetTickCount();
    const uint32_t timeout = uint32_t(m_TransferTimeout.load());
    for (;;) {
        if (!Transferred(disk.ReadStatus(status)))
            return false;
        // Tested before the limits below: a frame that is ready is still read when the time-out
        // has just passed or a pause has just come.
        if (status[USB3DISK_READY_FLAG] == 1)
            break;
        if (!ReadingState(state) || GetTickCount() - start >= timeout)
            return false;
    }
    return Transferred(disk.ReadFrame(buffer, bytes));
}

bool CRadUvaUSB3Lib::Transferred(BLOCKIO result)
{
    // Overwritten by each status poll and frame read, so a later good one clears it. Register
    // commands do not pass through here and leave it alone.
    m_DiskGone = result == BLOCKIO::Gone;
    return result == BLOCKIO::Done;
}

// ---- registers ----------------------------------------------------------------------------

bool CRadUvaUSB3Lib::SendCommand(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return m_hDisk && SendCommandTo(*m_hDisk, b0, b1, b2, b3);
}

bool CRadUvaUSB3Lib::SendCommandTo(CDiskCameraLink& disk, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    CAlignedBuffer sector(USB3DISK_SECTOR);
    uint8_t* bytes = sector.Data();
    if (!bytes)
        return false;
    bytes[0] = b0;
    bytes[1] = b1;
    bytes[2] = b2;
    bytes[3] = b3;
    return disk.WriteCommand(bytes) == BLOCKIO::Done;
}

int32_t CRadUvaUSB3Lib::WriteRegister(uint16_t address, uint8_t value)
{
    // The address travels high byte first: 0x305E goes out as 0x30, 0x5E, followed by the value.
    return SendCommand(USB3DISK_CMD_WRITE, uint8_t(address >> 8), uint8_t(address), value) ? 1 : 0;
}

int32_t CRadUvaUSB3Lib::ReadRegister(uint16_t address, uint8_t* value)
{
    if (!SendCommand(USB3DISK_CMD_READ, uint8_t(address >> 8), uint8_t(address), 0))
        return 0;
    CAlignedBuffer sector(USB3DISK_SECTOR);
    // The answer comes in the status sector after the command, so no other command may come
    // between the two transfers.
    if (!sector.Data() || m_hDisk->ReadStatus(sector.Data()) != BLOCKIO::Done)
        return 0;
    *value = sector.Data()[USB3DISK_REGISTER8];
    return 1;
}

int32_t CRadUvaUSB3Lib::WriteRegister16(uint16_t address, uint16_t value)
{
    // Writing 0x1234 to 0x0202 puts 0x12 at 0x0202 and 0x34 at 0x0203. The low byte is sent even
    // when the high one failed, so a failed call may leave half the pair changed.
    const int32_t high = WriteRegister(address, uint8_t(value >> 8));
    const int32_t low = WriteRegister(uint16_t(address + 1), uint8_t(value));
    return high && low ? 1 : 0;
}

int32_t CRadUvaUSB3Lib::ReadRegister16(uint16_t address, uint16_t* value)
{
    uint8_t high = 0;
    uint8_t low = 0;
    const int32_t readHigh = ReadRegister(address, &high);
    const int32_t readLow = ReadRegister(uint16_t(address + 1), &low);
    // The caller's value is left alone unless both halves arrived.
    if (!readHigh || !readLow)
        return 0;
    *value = uint16_t(high << 8 | low);
    return 1;
}

int32_t CRadUvaUSB3Lib::WriteRegisterWord(uint16_t address, uint16_t value)
{
    // The second byte tells the sectors apart: 0 carries the address, 1 the value. When the
    // address sector fails, the value is not sent.
    return SendCommand(USB3DISK_CMD_WRITE, 0, uint8_t(address >> 8), uint8_t(address)) &&
                   SendCommand(USB3DISK_CMD_WRITE, 1, uint8_t(value >> 8), uint8_t(value))
               ? 1
               : 0;
}

int32_t CRadUvaUSB3Lib::ReadRegisterWord(uint16_t address, uint16_t* value)
{
    return ReadRegisterWord(address, value, kRegisterReadPause);
}

int32_t CRadUvaUSB3Lib::ReadRegisterWord(uint16_t address, uint16_t* value, uint32_t pauseMs)
{
    if (!SendCommand(USB3DISK_CMD_READ, 0, uint8_t(address >> 8), uint8_t(address)))
        return 0;
    Sleep(pauseMs);
    CAlignedBuffer sector(USB3DISK_SECTOR);
    // The word lies low byte first, the reverse of the 8-bit pairs: 0x34 followed by 0x12 gives
    // 0x1234.
    if (!sector.Data() || m_hDisk->ReadStatus(sector.Data()) != BLOCKIO::Done)
        return 0;
    *value = uint16_t(sector.Data()[USB3DISK_REGISTER16] | sector.Data()[USB3DISK_REGISTER16 + 1] << 8);
    return 1;
}

#pragma once
// The base of the USB3 cameras that present themselves as a disk (kinds
// 33-48): it finds its camera among the USB disks, speaks the sector
// protocol, runs one capture thread that fills a ring of three frame slots
// and hands the newest frame to the camera access layer. A model sets its
// identity and frame in its constructor (ConstructModel) and overrides what
// differs. Values travel in the widest width any model uses; the access
// layer narrows them to the width of the kind before the call.
#include "drivers/disk/DiskCameraLink.h"
#include "drivers/disk/DiskCameraModels.h"
#include "platform/BlockDevice.h"
#include "platform/BlockDeviceList.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// m_State.
enum : int32_t {
    USB3DISK_IDLE = 0,
    USB3DISK_RUNNING = 1,
    USB3DISK_ONE_FRAME = 2,
    USB3DISK_PAUSED = 3,
    USB3DISK_STOPPING = 4,
    USB3DISK_FAILED = 5,
};

// Results of the capture operations.
enum : int32_t {
    USB3DISK_DONE = 0,
    USB3DISK_REFUSED = 1,
    USB3DISK_NOT_STARTED = 20,
};

constexpr int32_t USB3DISK_MAX_DISKS = 16;
constexpr int32_t USB3DISK_SLOTS = 3;
constexpr int32_t USB3DISK_DEFAULT_TIMEOUT = 3000;
constexpr uint32_t USB3DISK_PAUSE_WAIT_MS = 1000;
// How long a stop waits for the capture thread before it lets the thread
// finish its transfer by itself.
constexpr uint32_t USB3DISK_STOP_WAIT_MS = 100;

// What one turn of the capture thread's read gave.
enum class DISKREAD { Frame, NoFrame, Failed };

class CRadUvaUSB3Lib {
public:
    CRadUvaUSB3Lib() = default;
    // Stops the capture thread and closes the disk.
    virtual ~CRadUvaUSB3Lib();
    CRadUvaUSB3Lib(const CRadUvaUSB3Lib&) = delete;
    CRadUvaUSB3Lib& operator=(const CRadUvaUSB3Lib&) = delete;

    // ---- units ------------------------------------------------------------------
    virtual void ResetDevice() {}
    // Counts the disks whose identity passes the rule with pattern (at most
    // 16) into m_DeviceCount; unit 0 becomes the index. 0.
    virtual int32_t CountDevices(const char* pattern);
    // Keeps the unit number and opens the disk device; 0 on success, 1 on failure.
    virtual int32_t Open(int32_t index);
    virtual int32_t GetMaxDeviceCount() { return m_DeviceCount; }
    virtual int32_t IsDevicePresent(int32_t index) { return index >= 0 && index < m_DeviceCount ? 1 : 0; }
    virtual int32_t GetDeviceIndex() { return m_DeviceIndex; }
    // Finds the disk of unit m_DeviceIndex and opens it: 1 found, 0 not.
    virtual int32_t OpenDevice();
    // Stops capture (through the slot) and closes the disk.
    virtual void CloseDevice();

    // ---- capture ------------------------------------------------------------------
    virtual int32_t SetTransfer16Bit(int32_t) { return 0; }
    // Kept when it lies in 1..10000; else the time-out stays. 0.
    virtual int32_t SetTransferTimeout(uint32_t milliseconds);
    virtual int32_t GetTransferTimeout() { return m_TransferTimeout; }
    virtual float GetFrameRate() { return m_FrameRate.load(); }
    // Starts a capture of one frame into slot 0; 0, 1 while a capture
    // thread runs, 20 when the start command could not be written.
    virtual int32_t StartOneShot();
    virtual int32_t Snapshot() { return 1; }
    // Ends a one-shot capture (stopping it when it does not finish within
    // the time-out) and copies slot 0 when it holds a finished frame. 0;
    // 1 when that frame does not fit the frame asked for (nothing written).
    virtual int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    virtual int32_t EndSnapshot() { return 1; }
    // 0 started, 1 while a capture thread runs, 20 when the start command
    // could not be written.
    virtual int32_t StartCapture();
    // Stops the capture thread and frees the ring; 0. A thread that the
    // kernel holds in a transfer is not waited for: it ends by itself once
    // the transfer returns, the ring staying its own until then, and the
    // next start, open or close waits for it.
    virtual int32_t StopCapture();
    // The capture thread's body.
    virtual void CaptureThreadProc();
    // 1 error, 2 none, 3 new frame. Does not block.
    virtual int32_t WaitForFrame();
    // Copies the newest finished frame; 0. 1 when the frame is larger than
    // the frame last asked for through SetROI (or the ring was made for a
    // smaller window): nothing is written and the frame counts as taken.
    virtual int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    // 0 when not capturing; 1 when the thread stopped reading; -1 (and
    // running again) when it did not answer within a second.
    virtual int32_t PauseCapture();
    virtual void ResumeCapture(int32_t paused);
    // Waits up to a second for one turn of the capture thread: 1 when it
    // came, 0 on time-out or when another wait is in progress.
    virtual int32_t WaitForFrameEvent();
    // The divisor of width and height of a window mode's transfer: 2, 4, 8
    // for modes 1, 2, 3; else 1.
    static int32_t BinningDivisor(int32_t mode);
    virtual uint32_t GetFrameBufferSize();
    virtual uint32_t GetImageSize();
    // One frame: status polls until the ready flag, then the image read.
    // 1 done, 0 failed (also when a stop or pause ended the polls).
    virtual int32_t ReadImage(uint8_t* buffer, uint32_t bytes);

    // ---- window, mirrors, trigger, clock ----------------------------------------------
    // Keeps the frame the caller asked for, which bounds every copy out;
    // refused (1): the window stays. Models with a window override it and
    // keep the asked frame through NoteAskedWindow as well.
    virtual int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    virtual void GetROI(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* mode);
    virtual int32_t SetMirrorH(int32_t) { return 1; }
    virtual int32_t SetMirrorV(int32_t) { return 1; }
    virtual int32_t GetMirrorH() { return 0; }
    virtual int32_t GetMirrorV() { return 0; }
    virtual int32_t SetExtTrigger(int32_t, int32_t) { return 0; }
    virtual int32_t SetPixelClockMode(int32_t) { return 0; }
    virtual int32_t GetPixelClockMode(int32_t*) { return 0; }

    // ---- registers (1 done, 0 failed) ---------------------------------------------------
    virtual int32_t WriteRegister(uint16_t address, uint8_t value);
    virtual int32_t ReadRegister(uint16_t address, uint8_t* value);
    // Big-endian pairs through the 8-bit forms: high byte at the address,
    // low byte at the address plus 1.
    virtual int32_t WriteRegister16(uint16_t address, uint16_t value);
    virtual int32_t ReadRegister16(uint16_t address, uint16_t* value);
    virtual int32_t ReadSensorRegister(uint16_t, uint32_t*) { return 0; }
    virtual int32_t WriteSensorRegister(uint16_t, uint32_t) { return 0; }

    // ---- exposure and gains of the model ---------------------------------------------------
    virtual int32_t SetExposureTime(uint32_t) { return 0; }
    virtual uint32_t GetExposureTime() { return 0; }
    virtual int32_t SetGlobalGain(uint32_t) { return 0; }
    virtual uint32_t GetGlobalGain() { return 0; }
    virtual int32_t SetColorGain(uint16_t, uint32_t) { return 0; }
    virtual uint32_t GetColorGain(uint16_t) { return 0; }

    int32_t State() const { return m_State.load(); }
    // True when a transfer found the disk gone, or none is open: the camera
    // must be opened again before it can stream.
    virtual bool IsDeviceGone() { return DiskGone(); }
    // True when the disks list unit `index` of this model, each reading as
    // the camera (read-only looks; nothing is opened for writing).
    virtual bool IsUnitAttached(int32_t index);

    // Window mode: 0 full; 1 or 17 half; 2 or 18 quarter; 3 eighth.
    std::atomic<int32_t> m_RoiMode{0};

protected:
    // The model constructor's part: identity and frame, the count of its
    // units, and unit 0 opened when present.
    void ConstructModel(const DISKCAMERAMODEL& model);
    // The 16-bit register forms (address sector then value sector; read
    // command, 10 ms, status sector bytes 258-259). 1 done, 0 failed.
    int32_t WriteRegisterWord(uint16_t address, uint16_t value);
    int32_t ReadRegisterWord(uint16_t address, uint16_t* value);
    // The same with another pause before the status read.
    int32_t ReadRegisterWord(uint16_t address, uint16_t* value, uint32_t pauseMs);
    // The pause guard of the model setters: write runs while the capture
    // thread leaves the disk alone, and capture runs again after it, also
    // when a write failed. failure, with nothing written, when the thread
    // did not pause.
    template <typename Write>
    int32_t UnderPause(int32_t failure, Write write)
    {
        const int32_t paused = PauseCapture();
        if (paused < 0)
            return failure;
        const int32_t result = write();
        ResumeCapture(paused);
        return result;
    }
    // One turn's read into a ring slot of bytes: Frame when the slot now
    // holds a whole frame, NoFrame to go round again (the slot stays
    // unfinished), Failed to end capture in the error state. The base reads
    // the frame straight into the slot.
    virtual DISKREAD ReadIntoSlot(int32_t slot, uint8_t* buffer, uint32_t bytes);
    // True while a capture thread is running and no stop was asked of it.
    bool CaptureRunning();
    // Waits until a capture thread that a stop left to end by itself has
    // ended, and lets its ring go.
    void JoinCaptureThread();
    // True while a stopped thread still finishes its transfer.
    bool CaptureThreadLeft();
    // True when the last transfer found the disk gone, or none is open.
    bool DiskGone() const { return !m_hDisk || m_DiskGone.load(); }
    // Disks opened anew have not gone.
    void ForgetDiskGone() { m_DiskGone = false; }
    // Makes the ring and starts the capture thread in state (1 continuous,
    // 2 one frame), after the start command when sendStart holds and a disk
    // is open. Results as StartCapture.
    int32_t StartCaptureThread(int32_t state, bool sendStart);
    // Writes one command sector of up to four leading bytes, the rest 0.
    bool SendCommand(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    static bool SendCommandTo(CDiskCameraLink& disk, uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3);
    // One frame from disk: status polls (into the sector status) until the
    // ready flag, then the image read. The polls end, failing, once the
    // transfer time-out has passed on the tick clock, or at once when state
    // no longer asks for frames (a stop or a pause).
    bool ReadImageOn(CDiskCameraLink& disk, uint8_t* status, uint8_t* buffer, uint32_t bytes,
                     const std::atomic<int32_t>& state);
    // True while state asks the capture thread for frames.
    static bool ReadingState(int32_t state) { return state == USB3DISK_RUNNING || state == USB3DISK_ONE_FRAME; }
    // The disks of this model's pattern that read as the camera, in order
    // (read-only looks), at most `most`.
    std::vector<BLOCKDEVICE> CameraDisks(int32_t most);
    // The disks whose identity passes the rule with pattern, in order, at most `most`.
    static std::vector<BLOCKDEVICE> CandidateDisks(const char* pattern, int32_t most);
    // The copy of the current window fits the frame the caller asked for.
    bool CopyFitsAskedFrame() const;
    // Copies one frame out of a slot; models that lay frames out otherwise
    // override it, writing no more than CopyBytes.
    virtual void CopyOut(void* destination, const uint8_t* slot);
    // The bytes a copy out writes for the current window.
    uint64_t CopyBytes() const;
    // The caller's frame: the window it asked for last (the model's full
    // frame until then), whatever the model made of the request.
    void NoteAskedWindow(int32_t width, int32_t height, int32_t mode);

    std::unique_ptr<CDiskCameraLink> m_hDisk;
    uint16_t m_ModelId = 0;
    const char* m_Pattern = "";
    std::atomic<int32_t> m_TransferTimeout{USB3DISK_DEFAULT_TIMEOUT};
    std::atomic<float> m_FrameRate{0.0f};
    std::atomic<int32_t> m_RoiX{0}, m_RoiY{0}, m_RoiWidth{0}, m_RoiHeight{0};
    int32_t m_MirrorH = 0, m_MirrorV = 0;
    int32_t m_DeviceCount = 0;
    int32_t m_DeviceIndex = 0;

private:
    std::atomic<bool> m_DiskGone{false};
    // Notes whether the disk answered "gone"; true when the transfer was done.
    bool Transferred(BLOCKIO result);
    std::atomic<int32_t> m_AskedWidth{0}, m_AskedHeight{0}, m_AskedMode{0};

    struct SLOT {
        std::unique_ptr<CAlignedBuffer> buffer;
        int64_t sequence = 0;  // 0: no finished frame
    };
    void JoinThread();
    void FreeRing();
    // Under m_SlotLock: the slot with the largest sequence (lower index on
    // a tie), -1 without one.
    int32_t NewestSlot() const;
    int32_t ClaimTarget(int32_t state);
    void FinishTarget(int32_t slot, bool read);
    // Copies a slot out when its frame fits both the ring and the caller's
    // frame; the frame counts as delivered either way. False when it did
    // not fit.
    bool CopySlot(int32_t slot, void* destination);
    bool FitsAskedFrame(const SLOT& slot);
    void CountFrame(uint32_t& since, int32_t& frames);
    void NoteTurn();
    // Waits for pred (under m_TurnLock) until ms passed on the tick clock.
    template <typename Pred>
    bool WaitTurns(uint32_t ms, Pred pred);

    // The ring. m_SlotLock guards the sequences and the copy claim, never a
    // whole-frame copy or read.
    mutable std::mutex m_SlotLock;
    SLOT m_Slot[USB3DISK_SLOTS];
    int32_t m_CopySlot = -1;
    int64_t m_FrameCounter = 0;
    std::atomic<int64_t> m_LastDelivered{0};
    std::atomic<int32_t> m_State{USB3DISK_IDLE};
    // Set by a stop until the thread is joined: the thread ends at its next
    // turn whatever the state says meanwhile.
    std::atomic<bool> m_StopAsked{false};

    // The capture thread and its turns (the frame-wait and done events).
    std::thread m_Thread;
    std::mutex m_TurnLock;
    std::condition_variable m_Turned;
    uint64_t m_Turns = 0;
    bool m_ThreadEnded = true;
    std::atomic<bool> m_Waiting{false};
    // The status sector of the capture thread's polls.
    std::unique_ptr<CAlignedBuffer> m_PollSector = std::make_unique<CAlignedBuffer>(USB3DISK_SECTOR);
};

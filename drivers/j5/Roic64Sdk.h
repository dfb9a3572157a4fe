#pragma once
// The controller of the 64x64 ROIC sensor head on its serial port (kind 2).
// One object owns the controller connection, the ring of three frame slots
// and the capture thread that fills them; the camera access layer and the
// image window use only the operations below.
#include "drivers/roic/RoicLink.h"
#include "platform/Event.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Capture states of the ROIC object.
enum : int32_t {
    ROIC_STATE_IDLE = 0,
    ROIC_STATE_CAPTURE = 1,
    ROIC_STATE_ONE_FRAME = 2,
    ROIC_STATE_PAUSED = 3,
    ROIC_STATE_STOP = 4,
    ROIC_STATE_ERROR = 5,
};

// Bytes of the pending register record: the 4 L bytes, then the 7 C bytes.
constexpr int32_t ROIC_REGISTER_RECORD = 11;

// The name the capture thread carries, as ps and debuggers show it.
inline constexpr char kRoicCaptureThreadName[] = "zm-roic-capture";

class CRoic64Sdk final {
public:
    // Counts the boards present; opens nothing.
    CRoic64Sdk();
    // Stops and joins the capture thread before anything else goes, then
    // disconnects and destroys the controller.
    ~CRoic64Sdk();
    CRoic64Sdk(const CRoic64Sdk&) = delete;
    CRoic64Sdk& operator=(const CRoic64Sdk&) = delete;

    // Bytes of one ring buffer: width x height x 4.
    uint32_t GetRawFrameSize() const;
    // Bytes of the image handed out: rows of 8- or 16-bit pixels rounded up
    // to 4 bytes, times the height.
    uint32_t GetImageSize() const;

    // Opens board `index`: 0 when a port answered a frame request with a
    // whole frame (the head is there) and then the initial register frame
    // (register 512) went out whole, 1 otherwise (no controller is kept
    // then; no register frame goes to a port that did not answer). A held
    // controller is released first. The record posted last, if any, is
    // pending again: a head plugged in again gets it before its first frame.
    int32_t Open(int32_t index);
    int32_t IsDevicePresent(int32_t index) const { return index >= 0 && index < m_BoardCount; }
    // Allocates the ring and starts the capture thread; 0. While a thread
    // runs, a second start changes nothing.
    int32_t StartCapture();
    // Asks the thread to stop, waits for it and frees the ring; 0.
    int32_t StopCapture();
    // 1 when the thread ended on a failed read, 3 when a slot holds a frame
    // newer than the last one taken, else 2.
    int32_t WaitForFrame() const;
    // Copies the newest slot into `buffer` (GetImageSize bytes): the low 16
    // bits of each sample, or in 8-bit output the sample >> 4, clamped to
    // 255; remembers it as taken. 0, or 1 without a ring.
    int32_t GetLatestFrame(void* buffer);
    // Posts a register record that the capture thread sends before its next
    // frame; 1 when posted, 0 without a connected controller.
    int32_t PostRegisterWrite(const uint8_t* record);
    // Frames per second of the last whole second of capture; 0 before the
    // first second and once the capture has ended.
    float GetFrameRate() const { return m_FrameRate.load(); }

    int32_t m_BoardCount = 0;                   // boards found by the constructor
    int32_t m_BoardNumber = 0;                  // set by the open
    ROIC_CONTROLLER* m_pController = nullptr;   // null when not connected
    std::unique_ptr<uint32_t[]> m_pFrameBuffer[3];
    std::atomic<int32_t> m_FrameSeq[3] = {0, 0, 0};
    std::atomic<int32_t> m_FrameCounter{0};
    std::atomic<int32_t> m_LastDelivered{0};    // sequence number of the frame last taken
    std::atomic<int32_t> m_Is16Bit{1};          // 1: deliver 16-bit samples
    std::atomic<int32_t> m_CaptureState{ROIC_STATE_IDLE};
    std::atomic<float> m_FrameRate{0.0f};
    int32_t m_Width = 64;
    int32_t m_Height = 64;

private:
    void CaptureThreadProc();
    // One turn's frame: requests it and reads it into the slot after the
    // newest; false when the read failed.
    bool CaptureOneFrame();
    int32_t ReadFrame(int32_t* samples);
    void SendPendingRegisterWrite();
    int32_t NewestSlot() const;
    void CloseController();

    std::thread m_CaptureThread;
    std::unique_ptr<CEvent> m_pEndEvent;  // manual reset, set when the thread leaves
    // Guards the slot contents: the thread copies a finished frame in and the
    // reader copies the newest out, each briefly.
    mutable std::mutex m_Lock;
    std::unique_ptr<int32_t[]> m_pReadBuffer;  // the thread's own frame being read
    std::mutex m_RegisterLock;                 // the pending register record
    int32_t m_RegisterPending = 0;
    int32_t m_RegisterPosted = 0;              // 1 once a record was posted
    uint8_t m_RegisterData[ROIC_REGISTER_RECORD] = {};  // the record posted last
    uint32_t m_RateStart = 0;
    int32_t m_RateFrames = 0;
};

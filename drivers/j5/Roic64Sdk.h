#pragma once
// The controller of the 64x64 ROIC sensor head on a serial port. The camera
// access layer starts and stops its capture thread and takes its frames
// itself, through the members below.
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

class CRoic64Sdk {
public:
    CRoic64Sdk() = default;
    // Sets the capture state to stop and waits for a running capture thread.
    virtual ~CRoic64Sdk();
    CRoic64Sdk(const CRoic64Sdk&) = delete;
    CRoic64Sdk& operator=(const CRoic64Sdk&) = delete;

    // Bytes of one raw frame: width x height x 4.
    virtual uint32_t GetRawFrameSize() const;
    // The capture thread's routine, run on this object: writes each frame
    // into the buffer after the newest one with the next frame count as its
    // sequence number (0 while it writes), leaves when the capture state
    // becomes stop, and sets the end event on leaving.
    virtual void CaptureThreadProc() = 0;

    int32_t m_BoardCount = 0;         // boards found by the constructor
    int32_t m_BoardNumber = 0;        // set by the open
    void* m_pController = nullptr;    // from ROIC_CreateController; null when none
    std::unique_ptr<uint32_t[]> m_pFrameBuffer[3];
    std::atomic<int32_t> m_FrameSeq[3] = {0, 0, 0};
    std::atomic<int32_t> m_FrameCounter{0};
    int32_t m_LastDelivered = 0;      // sequence number of the frame last taken
    int32_t m_Is16Bit = 0;            // 1: deliver 16-bit samples
    std::atomic<int32_t> m_CaptureState{ROIC_STATE_IDLE};
    std::thread m_CaptureThread;
    std::unique_ptr<CEvent> m_pEndEvent;  // manual reset, set when the thread leaves
    std::atomic<float> m_FrameRate{0.0f};
    int32_t m_Width = 64;
    int32_t m_Height = 64;
    std::mutex m_Lock;
};

#pragma once
// A frame sink for video-device tests: counts the frames the capture object
// delivers, keeps the geometry of the last one, and lets a test wait for
// frames with a deadline so that a stalled device fails the test.
#include "media/Capture.h"
#include "media/CaptureFrameSink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace zmtest {

class CFrameCounterSink : public ICaptureFrameSink {
public:
    explicit CFrameCounterSink(const CCapture* capture) : m_Capture(capture) {}

    int32_t BufferCB(double, const uint8_t* buffer, int32_t length) override;
    // True when at least count frames arrived within the time.
    bool WaitForFrames(int count, std::chrono::milliseconds within = std::chrono::seconds(20));
    int Frames() const;

    struct FRAME {
        int32_t Width = 0, Height = 0, Stride = 0, Length = 0;
        std::vector<uint8_t> Bytes;
    };
    FRAME Last() const;

private:
    const CCapture* m_Capture;
    mutable std::mutex m_Lock;
    std::condition_variable m_Arrived;
    int m_Frames = 0;
    FRAME m_Last;
};

}  // namespace zmtest

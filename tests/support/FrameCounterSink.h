#pragma once
// A frame sink for video-device tests: counts the frames the capture object
// delivers and the ends of stream it reports, keeps the geometry of the last
// frame, and lets a test wait for frames or an end with a deadline so that a
// stalled device fails the test.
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
    void StreamEnded() override;
    // True when at least count frames arrived within the time.
    bool WaitForFrames(int count, std::chrono::milliseconds within = std::chrono::seconds(20));
    // True when the end of the stream was reported within the time.
    bool WaitForEnd(std::chrono::milliseconds within = std::chrono::seconds(20));
    int Frames() const;
    int Ends() const;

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
    int m_Ends = 0;
    FRAME m_Last;
};

}  // namespace zmtest

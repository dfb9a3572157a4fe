#pragma once
// Receiver of the frames of a running video device. The capture object calls
// it on the media framework's streaming thread with each frame as
// top-down 24-bit BGR rows; the frame's width, height and row stride are in
// the capture object's sample members during the call. The receiver must not
// wait for the user-interface thread: stopping the device waits for the
// streaming thread.
#include <cstdint>

class ICaptureFrameSink {
public:
    virtual ~ICaptureFrameSink() = default;
    // sampleTime in seconds since the device started.
    virtual int32_t BufferCB(double sampleTime, const uint8_t* buffer, int32_t length) = 0;
    // The device's stream has ended: it stopped sending (a device that fails,
    // or is unplugged, ends its stream too); no frame follows until the
    // device is started again. Same thread and rules as BufferCB.
    virtual void StreamEnded() {}
};

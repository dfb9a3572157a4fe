#pragma once
// A video-capture device (any video device the media framework lists), kind 1.
// The camera access layer lists the devices with it, chooses the device and
// the wanted format in its members, and starts and stops it.
#include <cstdint>

class QWidget;

// Error codes of the capture object's history.
enum : int32_t {
    CAPERR_GRAPH = 1,     // graph, object, connection or property-page failure
    CAPERR_DEVICE = 2,    // no stream configuration, no device, or format page failure
    CAPERR_STOP = 3,      // stop failed, or no capture filter for the device page
    CAPERR_INDEX = 5,     // device index above 9
};

constexpr int32_t CAPTURE_MAX_DEVICES = 10;
constexpr int32_t CAPTURE_NAME_LENGTH = 256;
constexpr int32_t CAPTURE_ERROR_HISTORY = 20;

class CCapture {
public:
    CCapture() = default;
    virtual ~CCapture();
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    // Writes the names of up to 10 video-input devices into the slots;
    // returns how many were read, -1 when the devices cannot be listed.
    virtual int32_t EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH]) = 0;
    // Builds the graph around the chosen device; negative on failure.
    virtual int32_t BuildGraph() = 0;
    virtual int32_t EnsureGraph() = 0;
    // Builds the capture graph with the frame grabber and runs it; 1 or 0.
    virtual int32_t StartPreview() = 0;
    virtual int32_t Run() = 0;             // 1
    virtual int32_t Stop() = 0;            // 1 stopped, 0 failed
    virtual int32_t DestroyGraph() = 0;    // 1
    virtual int32_t ShowDevicePage(QWidget* owner) = 0;
    virtual int32_t ShowFormatPage(QWidget* owner) = 0;
    virtual int32_t ReadStreamFormat() = 0;

    // Shifts the error history by one (the oldest is lost) and stores the
    // code first.
    void PushError(int32_t code);

    int32_t m_Running = 0;
    int32_t m_ErrorHistory[CAPTURE_ERROR_HISTORY] = {};  // newest first
    int32_t m_DeviceIndex = 0;     // 0 to 9, set by the camera access layer
    int32_t m_Width = 640;         // wanted frame size
    int32_t m_Height = 480;
    uint8_t m_Subtype[16] = {};    // wanted media subtype; all zero matches none
    int64_t m_FrameTime = 333333;  // wanted frame time in 100 ns units
};

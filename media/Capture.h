#pragma once
// A video-capture device (any video device the media framework lists), kind 1.
// The camera access layer lists the devices with it, chooses the device and
// the wanted format in its members, and starts and stops it. Frames go to the
// frame sink on the streaming thread.
#include "media/CaptureFormat.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class QString;
class QWidget;
class ICaptureControls;
class ICaptureFrameSink;
typedef struct _GstElement GstElement;
typedef struct _GstDevice GstDevice;

// Error codes of the capture object's history.
enum : int32_t {
    CAPERR_GRAPH = 1,     // pipeline, element, link or dialog failure
    CAPERR_DEVICE = 2,    // no stream format, no device, or format dialog failure
    CAPERR_STOP = 3,      // stop failed, or no device for the controls dialog
    CAPERR_INDEX = 5,     // device index above 9
};

constexpr int32_t CAPTURE_MAX_DEVICES = 10;
constexpr int32_t CAPTURE_NAME_LENGTH = 256;
constexpr int32_t CAPTURE_ERROR_HISTORY = 20;

class CCapture {
public:
    // The dialogs of the device page and the format page lie above this
    // folder; the program hands them in at start. A page without its dialog
    // fails (and changes nothing).
    // Shows the device's controls until the user closes the dialog.
    using ControlsPage = std::function<void(QWidget* owner, ICaptureControls& controls, const QString& deviceName)>;
    // The format the user chose from the table, or null.
    using FormatPage = std::function<const CAPTUREFORMAT*(QWidget* owner, const CAPTUREFORMAT* formats, int32_t count,
                                                          int32_t width, int32_t height, const uint8_t* subtype)>;
    static void SetPages(ControlsPage controls, FormatPage format);

    CCapture();
    virtual ~CCapture();
    CCapture(const CCapture&) = delete;
    CCapture& operator=(const CCapture&) = delete;

    // Writes the names of up to 10 video devices into the slots (each cut to
    // 255 units); returns how many were read, -1 when the devices cannot be
    // listed or there is none.
    virtual int32_t EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH]);
    // Makes the pipeline around the chosen device and its format table;
    // 0 on success, negative on failure.
    virtual int32_t BuildGraph();
    // BuildGraph with a sink that discards the frames.
    virtual int32_t EnsureGraph();
    // Builds the capture pipeline that feeds the frame sink and runs it; 1 or 0.
    virtual int32_t StartPreview();
    virtual int32_t Run();             // 1
    virtual int32_t Stop();            // 1 stopped, 0 failed
    virtual int32_t DestroyGraph();    // 1
    virtual int32_t ShowDevicePage(QWidget* owner);
    virtual int32_t ShowFormatPage(QWidget* owner);
    virtual int32_t ReadStreamFormat();

    // Shifts the error history by one (the oldest is lost) and stores the
    // code first.
    void PushError(int32_t code);
    // Errors the running pipeline reported since the last look go into the
    // history and clear the running flag. Every operation looks first.
    void CheckBus();

    std::atomic<int32_t> m_Running{0};
    int32_t m_ErrorHistory[CAPTURE_ERROR_HISTORY] = {};  // newest first
    int32_t m_DeviceIndex = 0;     // 0 to 9, set by the camera access layer
    int32_t m_Width = 640;         // wanted frame size
    int32_t m_Height = 480;
    uint8_t m_Subtype[16] = {};    // wanted format id; all zero matches none
    int64_t m_FrameTime = 333333;  // wanted frame time in 100 ns units
    CAPTUREFORMAT m_Formats[CAPTURE_MAX_FORMATS];
    int32_t m_FormatCount = 0;
    ICaptureFrameSink* m_pCallback = nullptr;  // set before StartPreview

    // The frame being delivered (valid inside the sink's call).
    int32_t m_SampleWidth = 0;
    int32_t m_SampleHeight = 0;
    int32_t m_SampleStride = 0;

private:
    bool Usable();
    GstDevice* TakeDevice(int32_t index);
    int32_t MakePipeline(GstDevice* device);
    std::vector<GstCaps*> CapsCandidates() const;
    bool LinkSource();
    bool AddChain(bool toSink);
    int32_t RunStep(int32_t result);
    void StoreNegotiatedFormat();
    void TakeNegotiatedFormat();
    int32_t FormatDialogSteps(QWidget* owner, bool show);
    void ReleaseAll();
    void WaitForDelivery();
    static int OnNewSample(GstElement* sink, void* self);
    static void OnEndOfStream(void* self);
    static void CountBusMessage(void* self);

    std::mutex m_DeliveryLock;  // held while the frame sink is called
    // Messages posted to the pipeline's bus, counted on the posting thread:
    // CheckBus reads the count before it takes a message, so that the hand-
    // over through the bus's queue (under GLib's lock, which ThreadSanitizer
    // does not see) is ordered for it too.
    std::atomic<uint32_t> m_PostedMessages{0};
    GstElement* m_Pipeline = nullptr;
    GstElement* m_Source = nullptr;
    GstElement* m_CapsFilter = nullptr;
    GstDevice* m_Device = nullptr;
    int m_ChainAdded = 0;  // what follows the caps filter: none, a discarding sink, the frame sink
    bool m_HaveNegotiated = false;
    CAPTUREFORMAT m_Negotiated;
    int64_t m_NegotiatedFrameTime = 0;
};

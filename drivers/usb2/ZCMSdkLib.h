#pragma once
// The base of the USB2 driver cameras: the operations that the camera access
// layer calls on the object of a USB2 kind (the model classes, the KEZ models
// through CZCMSdkLibKEZ and the converter boxes).
//
// Every model has the operations declared pure here. Forms that only a few
// models have (a second argument, a trigger call with more options, a model's
// own switch) answer 0 here and are overridden by those models. Values travel
// in the widest width any model uses; the access layer narrows them to the
// width of the kind before the call.
//
// The base reaches its unit through the USB2 transport: each register
// command opens the selected unit, exchanges one block and closes it again;
// the unit's link is kept while the object has it selected.
#include "drivers/usb2/link/Usb2Unit.h"
#include "drivers/usb2/link/Usb2UnitFlags.h"
#include "platform/Event.h"

#include <atomic>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// How a model turns a transferred 16-bit word into its stored sample.
enum class USB2_UNPACK : int32_t {
    Identity = 0,  // the word as it came
    Ten = 1,       // high 8 bits in the low byte, low 2 bits in bits 8-9
    Twelve = 2,    // high 8 bits in the low byte, low 4 bits in bits 8-11
};

// What the white-balance and demosaic routines work on: the geometry of the
// active area in the raw frame, the colour phase, the gains and the region
// {left, top, right, bottom} (inclusive, from the first active pixel).
struct USB2_CONVERT_PARAMS {
    int32_t offsetX = 0;
    int32_t activeWidth = 0;
    int32_t rawWidth = 0;  // line stride in samples
    int32_t offsetY = 0;
    int32_t activeLines = 0;
    int32_t rawLines = 0;
    int32_t phase = 0;
    const void* source = nullptr;
    uint8_t* destination = nullptr;  // blue, green, red rows of 3 x region width bytes
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
    int32_t readoutMode = 0;  // non-zero: the simple demosaic
    int32_t region[4] = {};
};

// The sample a word gives under an unpack rule.
uint16_t Usb2Unpack(USB2_UNPACK rule, uint16_t word);

// Frame buffers come zeroed from calloc: the system hands out fresh pages
// already clear, where a memset would touch every byte of a ring that can
// reach hundreds of megabytes.
struct FRAMEBUFFER_FREE {
    void operator()(uint8_t* buffer) const { std::free(buffer); }
};
using FRAMEBUFFER = std::unique_ptr<uint8_t[], FRAMEBUFFER_FREE>;

class CZCMSdkLib {
public:
    CZCMSdkLib();
    virtual ~CZCMSdkLib();
    CZCMSdkLib(const CZCMSdkLib&) = delete;
    CZCMSdkLib& operator=(const CZCMSdkLib&) = delete;

    // ---- unit selection ---------------------------------------------------
    // Selects unit `index` (device path from the base name and the index),
    // resets the camera, runs the model's register set-up and default
    // geometry; 0 on success or the driver's error code (22 above index 8).
    virtual int32_t Open(int32_t index) = 0;
    // Converter boxes: as Open(index), `format` choosing the default geometry.
    virtual int32_t Open(int32_t index, int32_t format);
    // Converter boxes: video standard (0: 480/470 lines, 1: 576/560 lines)
    // and sampling rate (1: 640- and 768-pixel lines, 0: 720).
    virtual int32_t SetVideoStandard(int32_t flag);
    virtual int32_t SetSamplingRate(int32_t flag);
    // Converter boxes: the video decoder's settings as their settings
    // dialog reaches them. Standard 0 NTSC, 1 PAL, 2 PAL(M), 3 SECAM;
    // sampling 1 square pixels, 0 BT.601; input channel 0-5; picture values
    // 0-255 (a getter's byte is 0 when it could not be read).
    virtual int32_t GetVideoStandard();
    virtual int32_t GetSamplingRate();
    virtual int32_t SetChannel(int32_t input);
    virtual int32_t GetChannel();
    virtual int32_t SetBrightness(int32_t value);
    virtual int32_t GetBrightness(uint8_t* value);
    virtual int32_t SetContrast(int32_t value);
    virtual int32_t GetContrast(uint8_t* value);
    virtual int32_t SetHue(int32_t value);
    virtual int32_t GetHue(uint8_t* value);
    virtual int32_t SetSaturation(int32_t value);
    virtual int32_t GetSaturation(uint8_t* value);
    // Keeps unit n (0-8) and its device path; 22 for other units.
    int32_t SetDeviceIndex(int32_t n);
    // Sends the reset command; 1 once the unit opened, else 0.
    virtual int32_t ResetDevice();
    // Units 0-7 of the device base name that open now.
    void ProbeDevices();
    // The probe's flag of the unit; 0 outside 0-7.
    virtual int32_t IsDevicePresent(int32_t index);
    virtual int32_t GetDeviceIndex();
    virtual int32_t GetMaxDeviceCount();  // 8

    // ---- geometry and frames ---------------------------------------------------
    // Colour gains 1.0, phase, trigger, transfer depth and readout mode 0, and
    // the default 1339 x 1040 raw frame with its 1280 x 1028 active area.
    void SetDefaultGeometry();
    // Default geometry, unit n (22 above 8 and nothing more), 8-bit transfer.
    int32_t SelectDevice(int32_t n);
    // Arguments as the model's table gives them (one field of a two-field
    // camera): 3 bad widths or an active area that begins before the frame
    // or past the samples transferred, 4 bad lines, 1 fewer than two ring
    // slots (the old buffers stay), 7 when a buffer cannot be made (no
    // buffers then), else 0 after sending the frame size. An active line
    // may run on past the end of its raw line into the next one; where the
    // active area runs past the transfer, the buffers reach to its end and
    // those samples read as 0 (see ClearPastTransfer).
    int32_t SetGeometry(int32_t rawWidth, int32_t offsetX, int32_t activeWidth, int32_t rawLines,
                        int32_t offsetY, int32_t activeLines, int32_t ringCount);
    void FreeBuffers();
    // {left, top, right, bottom} inclusive from the first active pixel: 0
    // when it has a size within the raw frame and every sample it reads
    // lies inside the frame buffers, else 5.
    int32_t CheckRoi(const int32_t rect[4]) const;
    // Colour phase of the first delivered pixel from the region and mirrors.
    int32_t GetBayerPhase() const;
    // Slot 1: the active area of a progressive frame, lines without gaps
    // (16-bit samples through the model's unpack rule). Returns 0.
    virtual int32_t ExtractImage(void* destination, const void* source);
    // Slot 4: the active area of a two-field frame, fields interleaved.
    virtual int32_t ExtractInterlacedImage(void* destination, const void* source);
    // Rebuilds the active lines of an 8-bit frame read by two taps, in place
    // (line: m_ActiveWidth bytes of scratch).
    void UnfoldDualTapLines(uint8_t* frame, uint8_t* line) const;
    // Bytes of one frame transfer at the current depth.
    uint64_t FrameBytes() const;
    // Zeroes the samples of a frame buffer between the end of the transfer
    // and the end of the active area (none when the transfer covers it), so
    // that the pixels the camera does not send are black, never stale.
    void ClearPastTransfer(uint8_t* frame) const;

    // ---- conversion to 24-bit colour (blue, green, red) -----------------------------
    // The whole active area of a progressive frame: grey, or demosaiced with
    // the white balance (estimated first when autoWhite is set).
    int32_t ConvertRoiToRgb24(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite);
    // 5 when CheckRoi refuses the region, 14 for a null pointer, else 0.
    int32_t ConvertRoiToRgb24Ex(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite,
                                const int32_t region[4]);
    // Red and blue factors from the class means (green 1.0); a class without
    // samples or with mean 0 leaves the record's factors. Return 1.
    static int32_t EstimateWhiteBalance8(USB2_CONVERT_PARAMS& params);
    static int32_t EstimateWhiteBalance16(USB2_CONVERT_PARAMS& params);
    // The region less two lines and columns at each side; 0 when the area is
    // empty, else 1.
    static int32_t DemosaicToRgb8(const USB2_CONVERT_PARAMS& params);
    // As DemosaicToRgb8 with the row kernels of a feature word (0: plain).
    static int32_t DemosaicToRgb8For(int32_t features, const USB2_CONVERT_PARAMS& params);
    static int32_t DemosaicToRgb16(const USB2_CONVERT_PARAMS& params);
    // Slot 3: the whole active area of a luma-chroma frame.
    virtual int32_t ConvertToRgb(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite);
    // Slot 2: a region of a luma-chroma frame; 5, 14 or 0 like
    // ConvertRoiToRgb24Ex.
    virtual int32_t ConvertRegionToRgb(uint8_t* destination, const void* source, int32_t color,
                                       int32_t autoWhite, const int32_t region[4]);

    // ---- capture ------------------------------------------------------------
    // Slot 0: one raw 16-bit sample as the model stores it (its unpack rule).
    virtual uint16_t ConvertPixel16(uint16_t raw);
    // Slot 6: keeps the flag and sends the transfer mode; answers 1.
    virtual int32_t SetTransfer16Bit(int32_t on16);
    // Sends the frame transfer size: 1 when the camera took it, 0 when it
    // could not be reached (a start then sends it again first).
    int32_t WriteFrameSize();
    // 0 started, 21 when a capture already runs, 7 without buffers or when
    // the capture thread cannot be made; 10 (never selected) or 19 when the
    // frame size that did not reach the camera cannot be sent now either.
    virtual int32_t StartCapture();
    // Ends the run (a pending frame read is cancelled) and joins its thread:
    // the run's code (0, 10 or 19), 0 when none ran.
    virtual int32_t StopCapture();
    // 1 capture error, 0 capture stopped, 2 no newer frame, 3 a newer frame
    // (the reader then holds the newest complete slot). Never waits.
    virtual int32_t WaitForFrame();
    // Converts the frame at the reader position; 0 done, 14 for a null buffer.
    virtual int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    // Slot 5: converts ring slot `slot` (kind 1 raw active area, else 24-bit
    // colour) and steps the reader on.
    virtual int32_t ConvertRingBuffer(int32_t slot, void* buffer, int32_t color, int32_t autoWhite,
                                      int32_t outputKind);
    // One frame taken synchronously: 0 done, 19 failed or short (an absent
    // unit included, or one that the frame size cannot reach), 10 for a
    // unit never selected, 7 without buffers.
    virtual int32_t Snapshot();
    // Lets the single-frame handle go; a pending single-frame read is cancelled.
    void CloseDevice();
    // Start-one-frame command: 1 once the unit opened, else 0.
    virtual int32_t StartTransfer();
    // Converts the last single frame; 14 for a null buffer, 7 without buffers.
    virtual int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    // The last snapshot's status (0 ready, 19 failed); 21 before the unit's
    // first snapshot and after CloseDevice.
    virtual int32_t EndSnapshot();
    // Keeps the time-out and sets it for the unit's later transfers; 1 once
    // the unit opened, else 0.
    virtual int32_t SetTransferTimeout(uint32_t milliseconds);

    // ---- board memory and ports -----------------------------------------------
    // Slots 9 and 10: I/O byte n (0-7) at port 8 + n; 0 for other n.
    virtual int32_t ReadIo(uint8_t n, uint8_t* byte);
    virtual int32_t WriteIo(uint8_t n, uint8_t value);
    // Slots 11 and 12: a board register at 0x1800 or above; 0 below.
    virtual int32_t ReadRegister16(uint16_t address, uint8_t* byte);
    virtual int32_t WriteRegister16(uint16_t address, uint8_t value);
    // One I/O port byte (10 ms pause after it); 1 once the unit opened, the
    // byte unchanged when no reply came.
    virtual int32_t ReadIoPort(int32_t port, uint8_t* byte);
    int32_t WriteIoPort(int32_t port, uint8_t value);
    // Bytes of an on-board device: zeroes min(length, 4) bytes, then copies
    // the reply for a length up to 4; the USB2_ERROR of the reply read.
    virtual int32_t ReadDataBlock(int32_t device, int32_t addressWidth, uint16_t address,
                                  int32_t length, uint8_t* destination);
    // A timing-generator register of the CCD models (0-191, 256-1023); the
    // value sent is kept in the shadow.
    virtual int32_t WriteTimingRegister(int32_t index, uint32_t value);
    int32_t GetTimingShadow(int32_t index) const;

    // ---- exposure in the model's own unit ------------------------------------------
    virtual int32_t SetExposureTime(uint32_t value) = 0;
    // The models of kinds 109, 112 and 113 take a second argument.
    virtual int32_t SetExposureTime(uint32_t value, int32_t extra);
    virtual uint32_t GetExposureTime() = 0;
    virtual uint32_t GetExposureTimeMin() = 0;
    virtual uint32_t GetExposureTimeMax() = 0;
    virtual uint32_t GetExposureTimeDefault() = 0;

    // ---- global gain ------------------------------------------------------------------
    virtual int32_t SetGlobalGain(uint32_t value) = 0;
    // The models of kinds 109, 112 and 113 take a second argument.
    virtual int32_t SetGlobalGain(uint32_t value, int32_t extra);
    virtual uint32_t GetGlobalGain() = 0;
    virtual uint32_t GetGlobalGainMin() = 0;
    virtual uint32_t GetGlobalGainMax() = 0;
    virtual uint32_t GetGlobalGainDefault() = 0;

    // ---- colour-channel gains, the channel named by its sensor register ------------------
    virtual int32_t SetColorGain(uint16_t reg, uint32_t value) = 0;
    // Registers 43-46: the sensor register's low byte & 0x7F (0 unread);
    // range 0 to 127. Other registers 0.
    virtual uint32_t GetColorGain(uint16_t reg);
    virtual uint32_t GetColorGainMin(uint16_t reg);
    virtual uint32_t GetColorGainMax(uint16_t reg);
    virtual uint32_t GetColorGainDefault(uint16_t reg) = 0;
    // The model of kind 78 has one range for all channels, without a register.
    virtual uint32_t GetColorGainMax();
    virtual uint32_t GetColorGainDefault();

    // ---- window, trigger, clock, mirrors -------------------------------------------------
    // 0 when applied.
    virtual int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) = 0;
    // The models differ in the options their trigger switch takes; each
    // overrides the form it has.
    virtual int32_t SetExtTrigger(int32_t mode);
    virtual int32_t SetExtTrigger(int32_t mode, int32_t option);
    virtual int32_t SetExtTrigger(int32_t mode, int32_t option1, int32_t option2, int32_t option3);
    virtual int32_t SetPixelClockMode(int32_t mode) = 0;
    virtual int32_t GetPixelClockMode(int32_t* mode) = 0;
    // Keep the flag and answer 0; nothing is sent.
    virtual int32_t SetMirrorH(int32_t on);
    virtual int32_t SetMirrorV(int32_t on);

    // ---- sensor and FPGA registers --------------------------------------------------------
    // The shared 8-bit sensor registers (0-255) with 16-bit values: 1 and the
    // value; 0 and 0 when the exchange failed; other registers refused.
    virtual int32_t ReadSensorRegister(uint16_t address, uint32_t* value);
    virtual int32_t WriteSensorRegister(uint16_t address, uint32_t value);
    // The model of kind 22 takes a third argument with the write.
    virtual int32_t WriteSensorRegister(uint16_t address, uint32_t value, int32_t extra);
    virtual int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) = 0;
    virtual int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) = 0;

    // ---- switches of single models ----------------------------------------------------------
    // Kind 105: the camera's own automatic white balance on (1) or off (0).
    virtual int32_t SetSensorModeBit(int32_t flag);
    // The YH48 models (kinds 75, 102): automatic gain on or off; answers 1.
    virtual int32_t SetAutoGain(int32_t on);

    // ---- read and written directly --------------------------------------------------------------
    std::atomic<float> m_MeasuredFrameRate{0.0f};  // by the capture thread
    std::atomic<int32_t> m_LineTagColumn{0};       // kept per raw line by the frame extractor

    // ---- geometry ---------------------------------------------------------------------------------
    int32_t m_RoiX = 0, m_RoiY = 0, m_RoiWidth = 0, m_RoiHeight = 0;  // programmed by the model
    int32_t m_RawWidth = 0;
    int32_t m_OffsetX = 0;
    int32_t m_ActiveWidth = 0;
    int32_t m_RawLines = 0;
    int32_t m_OffsetY = 0;
    int32_t m_ActiveLines = 0;
    int32_t m_FieldLines = 0, m_FieldOffsetY = 0, m_FieldActiveLines = 0;
    int64_t m_RawPixels = 0;
    int64_t m_TransferPixels = 0;
    int64_t m_WindowEnd = 0;      // one past the active area's last sample
    int64_t m_BufferSamples = 0;  // samples each frame buffer holds: the transfer or up to m_WindowEnd
    int64_t m_RgbSize = 0;
    int32_t m_Interlaced = 0;
    double m_GainRed = 1.0, m_GainGreen = 1.0, m_GainBlue = 1.0;
    int64_t m_RingSlotBytes = 0;
    int32_t m_BayerPhase = 0;
    int32_t m_RingCount = 0;
    int32_t m_ScanMode = 1;  // 1 progressive, 3 interlaced
    int32_t m_ReadoutMode = 0;
    int32_t m_TriggerMode = 0;
    int32_t m_DualTap = 0;
    USB2_UNPACK m_Unpack = USB2_UNPACK::Identity;  // named by the model
    // The processor features that choose the row kernels of extraction and
    // conversion: the processor's own from construction (0: the plain
    // kernels; every level gives the same bytes).
    int32_t m_CpuFeatures = 0;
    FRAMEBUFFER m_pTransferBuffer;  // 2 x m_BufferSamples bytes
    FRAMEBUFFER m_pRgbBuffer;       // m_RgbSize bytes
    std::vector<FRAMEBUFFER> m_Ring;

    // ---- the capture run ---------------------------------------------------------------------
    std::atomic<uint32_t> m_FrameCount{0};     // frames of the last run
    // Frames of the last run that did not arrive whole (a read shorter than
    // the frame, or failed): never handed to the reader. A stop's cancel
    // loses nothing.
    uint32_t GetLostFrameCount() const { return m_LostFrames.load(); }
    std::atomic<int32_t> m_CaptureError{0};    // 0, 10 device did not open, 19 a frame transfer failed
    std::atomic<int32_t> m_CaptureAlternate{0};  // frame reads use the alternate control code
    int32_t m_SnapshotAlternate = 0;

    // ---- ring hand-off: the capture thread writes, the reader holds ----------------------------
    std::atomic<int32_t> m_StopFlag{1};
    std::atomic<int32_t> m_ErrorFlag{0};
    std::atomic<int32_t> m_Writer{0};
    std::atomic<int32_t> m_Reader{0};
    // The writer's next slot: one past `slot`, passing over the reader's.
    int32_t AdvanceWriter(int32_t slot);

    // ---- the unit ---------------------------------------------------------------------------------
    char m_DeviceBaseName[USB2_BASE_NAME_CHARS] = {};  // set by the model's constructor
    int32_t m_DeviceIndex = 0;
    char m_DevicePath[USB2_PATH_CHARS] = {};
    int32_t m_Transfer16Bit = 0;
    uint32_t m_TransferTimeout = USB2_DEFAULT_TIMEOUT_MS;
    uint32_t m_TransferSize = 0;  // pixels of one frame transfer, a multiple of 1024
    int32_t m_MirrorH = 0;
    int32_t m_MirrorV = 0;
    CUsb2Unit m_Unit;

protected:
    // Called by the capture thread after each frame read, on the run's
    // handle: true drops the frame (whatever the read gave), which is then
    // read again into the same slot and not counted. Nothing here.
    virtual bool AfterFrameRead(HUSB2) { return false; }
    // Makes the capture thread; false when it cannot be had.
    virtual bool LaunchCaptureThread();
    // The capture thread's body.
    void CaptureThreadProc();
    // A zeroed buffer, or null when it cannot be had.
    virtual FRAMEBUFFER AllocateBuffer(uint64_t bytes);
    // The colour-gain registers 43-46.
    static bool IsColorGainRegister(uint16_t reg);
    // Keeps the window a region setter programmed.
    void KeepWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    // Keeps at most 15 characters of the model's device base name.
    void SetDeviceBaseName(const char* name);
    // The first steps of a plain model's Open: selects unit n, answers 19
    // when it cannot be opened at all (nothing sent), else resets it and runs
    // firstOpen() when the unit's flag says so; 0, or the selection's code.
    // A unit that was unplugged since is programmed anew.
    template <class FirstOpen>
    int32_t OpenUnit(int32_t n, CUsb2UnitFlags& flags, FirstOpen&& firstOpen)
    {
        const int32_t opened = SelectOpenableDevice(n);
        if (opened == 0 && m_Unit.TakeLost())
            flags.Clear();
        if (opened == 0 && flags.TakeFirstOpen(n)) {
            ResetDevice();
            firstOpen();
        }
        return opened;
    }
    // SelectDevice, then 19 when the unit does not open.
    int32_t SelectOpenableDevice(int32_t n);

private:
    // Open, send, close: 1 once the unit opened (the send's status in sent).
    int32_t SendCommand(USB2_COMMAND_BLOCK& block, int32_t* sent = nullptr);

    // Keeps the arguments and derives the frame sizes.
    void KeepGeometry(int32_t rawWidth, int32_t offsetX, int32_t activeWidth, int32_t rawLines,
                      int32_t offsetY, int32_t activeLines, int32_t ringCount);
    // The buffers of the kept geometry; false (none kept) when one fails.
    bool MakeBuffers();
    USB2_CONVERT_PARAMS ConvertParams(const void* source, uint8_t* destination, const int32_t region[4]) const;
    // The byte of each sample (the first of a 16-bit word) as blue, green, red.
    void ConvertGrey(uint8_t* destination, const void* source, const int32_t region[4], bool fields) const;
    void ConvertLumaChroma(uint8_t* destination, const void* source, const int32_t region[4]) const;
    // The raw line of output line `line` of a region: consecutive from the
    // first active line, or (fields) interleaved from the two fields.
    int64_t SourceLine(int32_t top, int32_t line, bool fields) const;
    // CheckRoi for the lines a conversion reads: consecutive, or (fields)
    // interleaved from the two fields.
    int32_t CheckRegion(const int32_t rect[4], bool fields) const;
    void ExtractRows16(uint16_t* destination, const uint16_t* source, int64_t count) const;

    // Converts a frame by the scan mode and output kind.
    int32_t ConvertFrame(const uint8_t* frame, void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    // One frame into `slot`: 0 whole, 19 failed or short again, -1 short
    // with the retry still there.
    int32_t ReadFrame(HUSB2 handle, uint8_t* slot, uint32_t bytes, bool& retryLeft);
    // Publishes the rate over windows of just over a second.
    void CountFrame(uint32_t& windowStart, uint32_t& windowFrames);
    // Cancels a pending frame read of the run until the thread ends.
    void CancelRun();
    // The frame in `scratch` did not come whole: what the image pipe still
    // holds of it is read and dropped, so that the next read begins with
    // the next frame.
    void DropRestOfFrame(CUsb2Link& link, uint8_t* scratch, uint32_t bytes);
    // The frame size again when it did not reach the camera: true once the
    // camera holds it.
    bool FrameSizeHeld();

    std::mutex m_HandOff;  // the writer's and reader's slot choices
    std::thread m_CaptureThread;
    CEvent m_CaptureEnd{true};
    std::atomic<uint32_t> m_LostFrames{0};
    bool m_FrameSizeSent = false;  // the last WriteFrameSize reached the camera
    std::mutex m_CaptureLinkLock;
    std::shared_ptr<CUsb2Link> m_CaptureLink;  // the run's link while its thread reads
    std::vector<uint8_t> m_TapLine;
    // Failure code of an unopened unit: 10 never selected, else 19.
    int32_t OpenFailure() const;
    // The single-frame handle and the link of its pending read.
    std::mutex m_DeviceLock;
    HUSB2 m_hSnapshotDevice = nullptr;
    std::shared_ptr<CUsb2Link> m_SnapshotLink;
    std::atomic<int32_t> m_SnapshotStatus{USB2_ERR_RUNNING};
    bool m_SnapshotUnfolded = false;
    int32_t m_Present[USB2_PROBED_UNITS] = {};
    int32_t m_TimingShadow[1024] = {};
};

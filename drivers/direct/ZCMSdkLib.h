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
#include <atomic>
#include <cstdint>

class CZCMSdkLib {
public:
    CZCMSdkLib() = default;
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
    // Sends the reset command to the open unit.
    virtual int32_t ResetDevice() = 0;
    virtual int32_t IsDevicePresent(int32_t index) = 0;
    virtual int32_t GetDeviceIndex() = 0;
    virtual int32_t GetMaxDeviceCount() = 0;  // 8

    // ---- capture ------------------------------------------------------------
    virtual int32_t SetTransfer16Bit(int32_t on16) = 0;
    // 0 started, 21 when a capture already runs.
    virtual int32_t StartCapture() = 0;
    virtual int32_t StopCapture() = 0;
    // 1 capture error, 0 capture stopped, 2 no newer frame, 3 a newer frame.
    virtual int32_t WaitForFrame() = 0;
    // Converts the frame at the reader position; 0 done, 14 for a null buffer.
    virtual int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) = 0;
    // One frame taken synchronously: 0 done, 10 or 19 on failure.
    virtual int32_t Snapshot() = 0;
    virtual int32_t StartTransfer() = 0;  // start-one-frame command
    virtual int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) = 0;
    // 21 when no one-shot transfer runs, else its last error (0: frame ready).
    virtual int32_t EndSnapshot() = 0;
    virtual int32_t SetTransferTimeout(uint32_t milliseconds) = 0;

    // ---- board memory and ports -----------------------------------------------
    // A board register at 0x1800 or above; 0 below.
    virtual int32_t ReadRegister16(uint16_t address, uint8_t* byte) = 0;
    // One I/O port byte; non-zero when read.
    virtual int32_t ReadIoPort(int32_t port, uint8_t* byte) = 0;
    virtual int32_t ReadDataBlock(int32_t device, int32_t addressWidth, uint16_t address,
                                  int32_t length, uint8_t* destination) = 0;
    // A timing-generator register of the CCD models.
    virtual int32_t WriteTimingRegister(int32_t index, uint32_t value) = 0;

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
    virtual uint32_t GetColorGain(uint16_t reg) = 0;
    virtual uint32_t GetColorGainMin(uint16_t reg) = 0;
    virtual uint32_t GetColorGainMax(uint16_t reg) = 0;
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
    virtual int32_t SetMirrorH(int32_t on) = 0;
    virtual int32_t SetMirrorV(int32_t on) = 0;

    // ---- sensor and FPGA registers --------------------------------------------------------
    virtual int32_t ReadSensorRegister(uint16_t address, uint32_t* value) = 0;
    virtual int32_t WriteSensorRegister(uint16_t address, uint32_t value) = 0;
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
};

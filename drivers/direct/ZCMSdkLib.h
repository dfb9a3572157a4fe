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
#include "drivers/direct/usb2/Usb2Unit.h"

#include <atomic>
#include <cstdint>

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

    // ---- capture ------------------------------------------------------------
    // Slot 0: one raw 16-bit sample as the model stores it (unchanged here).
    virtual uint16_t ConvertPixel16(uint16_t raw);
    // Slot 6: keeps the flag and sends the transfer mode; answers 1.
    virtual int32_t SetTransfer16Bit(int32_t on16);
    // Sends the frame transfer size; answers 1 whether or not it was sent.
    int32_t WriteFrameSize();
    // 0 started, 21 when a capture already runs.
    virtual int32_t StartCapture() = 0;
    virtual int32_t StopCapture() = 0;
    // 1 capture error, 0 capture stopped, 2 no newer frame, 3 a newer frame.
    virtual int32_t WaitForFrame() = 0;
    // Converts the frame at the reader position; 0 done, 14 for a null buffer.
    virtual int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) = 0;
    // One frame taken synchronously: 0 done, 10 or 19 on failure.
    virtual int32_t Snapshot() = 0;
    // Start-one-frame command: 1 once the unit opened, else 0.
    virtual int32_t StartTransfer();
    virtual int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) = 0;
    // 21 when no one-shot transfer runs, else its last error (0: frame ready).
    virtual int32_t EndSnapshot() = 0;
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
    // The colour-gain registers 43-46.
    static bool IsColorGainRegister(uint16_t reg);
    // Keeps at most 15 characters of the model's device base name.
    void SetDeviceBaseName(const char* name);

private:
    // Open, send, close: 1 once the unit opened (the send's status in sent).
    int32_t SendCommand(USB2_COMMAND_BLOCK& block, int32_t* sent = nullptr);

    int32_t m_Present[USB2_PROBED_UNITS] = {};
    int32_t m_TimingShadow[1024] = {};
};

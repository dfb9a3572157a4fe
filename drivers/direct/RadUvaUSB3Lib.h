#pragma once
// The base of the USB3 cameras that present themselves as a disk (kinds
// 33-48): the operations that the camera access layer calls on the object.
// Values travel in the widest width any model uses; the access layer narrows
// them to the width of the kind before the call.
#include <atomic>
#include <cstdint>

class CRadUvaUSB3Lib {
public:
    CRadUvaUSB3Lib() = default;
    virtual ~CRadUvaUSB3Lib();
    CRadUvaUSB3Lib(const CRadUvaUSB3Lib&) = delete;
    CRadUvaUSB3Lib& operator=(const CRadUvaUSB3Lib&) = delete;

    // ---- units ------------------------------------------------------------------
    // Keeps the unit number and opens the disk device; 0 on success, 1 on failure.
    virtual int32_t Open(int32_t index) = 0;
    virtual int32_t GetMaxDeviceCount() = 0;  // the number of cameras found
    virtual int32_t IsDevicePresent(int32_t index) = 0;
    virtual int32_t GetDeviceIndex() = 0;

    // ---- capture ------------------------------------------------------------------
    virtual int32_t SetTransfer16Bit(int32_t on16) = 0;
    virtual int32_t SetTransferTimeout(uint32_t milliseconds) = 0;
    virtual float GetFrameRate() = 0;
    virtual int32_t Snapshot() = 0;  // answers 1
    // Waits for the one-shot capture and copies the frame.
    virtual int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) = 0;
    virtual int32_t EndSnapshot() = 0;  // 1
    // 0 started, 20 when the start command could not be written.
    virtual int32_t StartCapture() = 0;
    virtual int32_t StopCapture() = 0;
    // 1 error, 2 none, 3 new frame.
    virtual int32_t WaitForFrame() = 0;
    // Copies the newest of the three buffers; 0.
    virtual int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) = 0;

    // ---- window, mirrors, trigger, clock ----------------------------------------------
    virtual int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) = 0;
    virtual int32_t SetMirrorH(int32_t on) = 0;
    virtual int32_t SetMirrorV(int32_t on) = 0;
    virtual int32_t SetExtTrigger(int32_t mode, int32_t option) = 0;
    virtual int32_t SetPixelClockMode(int32_t mode) = 0;
    virtual int32_t GetPixelClockMode(int32_t* mode) = 0;

    // ---- registers ----------------------------------------------------------------------
    virtual int32_t WriteRegister16(uint16_t address, uint16_t value) = 0;
    virtual int32_t ReadRegister16(uint16_t address, uint16_t* value) = 0;
    virtual int32_t ReadSensorRegister(uint16_t address, uint32_t* value) = 0;
    virtual int32_t WriteSensorRegister(uint16_t address, uint32_t value) = 0;

    // ---- exposure and gains of the model ---------------------------------------------------
    virtual int32_t SetExposureTime(uint32_t value) = 0;
    virtual uint32_t GetExposureTime() = 0;
    virtual int32_t SetGlobalGain(uint32_t value) = 0;
    virtual uint32_t GetGlobalGain() = 0;
    virtual int32_t SetColorGain(uint16_t reg, uint32_t value) = 0;
    virtual uint32_t GetColorGain(uint16_t reg) = 0;

    // Binning mode: 0 none; 1 or 17 half; 2 or 18 quarter; 3 or 19 eighth.
    std::atomic<int32_t> m_BinningMode{0};
};

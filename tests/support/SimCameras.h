#pragma once
// Simulated cameras, one per family, behind the same classes as the real
// drivers: frames from a producer thread (SimFrameSource), identification
// memory, board memory and registers (SimMemory) with failing addresses,
// and answers a test can force. Every call is also logged (CCallRecorder);
// operations not simulated answer what the test set, 0 otherwise. The ROIC
// board is the pty board of SimRoicBoard.h.
#include "tests/support/RecordingDrivers.h"
#include "tests/support/SimFrameSource.h"
#include "tests/support/SimMemory.h"
#include "tests/support/SimRoicBoard.h"

namespace zmtest {

// The parts every simulated camera has.
struct SIMCAMERA {
    CSimFrameSource source;
    CSimMemory memory;           // identification memory / EEPROM / board memory
    CSimMemory fpga{0};          // FPGA registers
    CSimMemory sensor{0};        // sensor registers
    int32_t units = 1;           // units (device indexes) present
    uint32_t seen = 0;           // sequence of the frame last handed out
    std::atomic<bool> unplugged{false};

    bool Present(int32_t index) const { return !unplugged && index >= 0 && index < units; }
    void Unplug();
    // Plugged in again, at its power-on exposure and gain.
    void Replug();
};

// A USB2 camera on the KEZ board (serves the plain USB2 kinds as well).
class CSimUsb2Camera : public CRecordingUsb2KEZ, public SIMCAMERA {
public:
    int32_t IsDevicePresent(int32_t index) override;
    int32_t StartCapture() override;  // 0, 21 while running
    int32_t StopCapture() override;
    int32_t WaitForFrame() override;  // 1 error, 2 none, 3 new; updates m_MeasuredFrameRate
    int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override;
    int32_t Snapshot() override;  // one triggered frame: 0
    int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override;
    int32_t ReadRegister16(uint16_t address, uint8_t* byte) override;  // 0 below 0x1800
    int32_t ReadDataBlock(int32_t device, int32_t width, uint16_t address, int32_t length,
                          uint8_t* destination) override;
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    // The forms with one more argument stay the recording driver's.
    using CRecordingUsb2KEZ::SetExposureTime;
    using CRecordingUsb2KEZ::SetGlobalGain;
    using CRecordingUsb2KEZ::WriteSensorRegister;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    int32_t SetExposureTime(uint32_t value) override;
    int32_t SetGlobalGain(uint32_t value) override;
    int32_t SetExtTrigger(int32_t mode) override;
    int32_t SetExtTrigger(int32_t mode, int32_t option) override;
    int32_t SetExtTrigger(int32_t mode, int32_t a, int32_t b, int32_t c) override;
};

class CSimUsb3DiskCamera : public CRecordingUsb3Disk, public SIMCAMERA {
public:
    int32_t IsDevicePresent(int32_t index) override;
    int32_t StartCapture() override;  // 0
    int32_t StopCapture() override;
    int32_t WaitForFrame() override;
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override;
    float GetFrameRate() override;  // the answer set, else the frames of the last second
    int32_t Snapshot() override;  // 1
    int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t kind) override;
    int32_t ReadRegister16(uint16_t address, uint16_t* value) override;
    int32_t SetExposureTime(uint32_t value) override;
    int32_t SetGlobalGain(uint32_t value) override;
    int32_t SetExtTrigger(int32_t mode, int32_t option) override;
};

class CSimJ5Camera : public CRecordingJ5, public SIMCAMERA {
public:
    int32_t IsDevicePresent(int32_t index) override;
    int32_t StartCapture(int32_t mode) override;  // 1
    int32_t StopCapture(int32_t mode) override;
    int32_t WaitForFrame(uint32_t ms) override;
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t kind, int32_t reserved) override;
    float GetMeasuredFrameRate() override;  // the answer set, else the frames of the last second
    int32_t ReadEeprom(uint16_t address, uint8_t* byte) override;
    int32_t ReadFpgaRegister(int32_t reg, int32_t* ok) override;
    int32_t WriteFpgaRegister(int32_t reg, int32_t value) override;
    int32_t ReadSensorRegister(int32_t bus, int32_t address, int32_t* ok) override;
    int32_t WriteSensorRegister(int32_t bus, int32_t address, int32_t value) override;
    // The full frame: the source's shape until a window was set.
    int32_t GetMaxWidth() override { return m_FullWidth ? m_FullWidth : source.Width(); }
    int32_t GetMaxHeight() override { return m_FullHeight ? m_FullHeight : source.Height(); }
    // A window inside the full frame shapes the frames sent from then on.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    int32_t SetExposureTimeUs(uint32_t us) override;
    int32_t SetGlobalGain(int32_t value) override;
    // What the head holds, as the driver reads it back.
    int32_t GetExposureTimeUs() override;
    int32_t GetGlobalGain() override;
    int32_t SetExtTrigger(int32_t mode, int32_t option) override;

private:
    int32_t m_FullWidth = 0;
    int32_t m_FullHeight = 0;
};

// A video device (kind 1): device names and start/stop of its frames.
class CSimVideoDevice : public CRecordingCapture, public SIMCAMERA {
public:
    std::vector<std::u16string> m_Names;  // "" for a device without a name

    int32_t EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH]) override;
    int32_t StartPreview() override;  // 1 started
    int32_t DestroyGraph() override;  // 1
};

// Each puts a new simulated camera into the context's member of its family,
// sets the kind and returns it; the context owns it.
CSimUsb2Camera* InstallSimUsb2(CCameraContext& context, int32_t kind);
CSimUsb3DiskCamera* InstallSimUsb3Disk(CCameraContext& context, int32_t kind);
CSimJ5Camera* InstallSimJ5(CCameraContext& context, int32_t kind);
CSimVideoDevice* InstallSimVideo(CCameraContext& context);

}  // namespace zmtest

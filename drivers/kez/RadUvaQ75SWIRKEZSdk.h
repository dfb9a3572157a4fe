#pragma once
// The short-wave-infrared KEZ camera (kind 22), 640 x 512: 16-bit sensor
// addresses with 8-bit values, the board's control registers beside the
// FPGA, exposure in lines, in 100-microsecond units and in seconds, a sensor
// temperature, the FPGA firmware record, and every line delivered reversed
// left to right.
//
// Every sensor write of the object is taken under its register lock; the
// temperature read holds the lock over its whole latch sequence, so no write
// falls between the latch and its release.
//
// The sensor's start-up list is given only in part: its 304 writes come from
// "Q75-KEZ-startup.txt", each step n as "step<n>.reg" (address, 0x206-0x19C2)
// and "step<n>" (8-bit value); steps 0-2 are given (0x206 := 0x80,
// 0x207 := 1, 0x240 := 2) and the writes named in kStartupNamed must be
// among the others with their values. Without a good file the list is left
// out and Open goes on.
//
// The frame sent is the window rounded up to a multiple of 4 in both
// directions; the window asked for is what is delivered.
#include "drivers/kez/KezProgramme.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include <cstdint>
#include <mutex>

class CRadUvaQ75SWIRKEZSdk : public CZCMSdkLibKEZ {
public:
    using CZCMSdkLib::GetColorGainDefault;
    using CZCMSdkLib::GetColorGainMax;

    // Opens unit 0 only when openFlag is non-zero.
    explicit CRadUvaQ75SWIRKEZSdk(int32_t openFlag = 1);
    ~CRadUvaQ75SWIRKEZSdk() override;

    // 0; SelectDevice's code; 19 for a unit that does not open.
    int32_t Open(int32_t index) override;
    // Mode 0 full resolution, 1 binning 2 x 2: 0 applied, 1 refused with
    // nothing sent (also when the buffers cannot be had).
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Slot 1: every delivered line reversed left to right.
    int32_t ExtractImage(void* destination, const void* source) override;

    // In lines: a short exposure is a shutter line within the kept frame
    // length, a long one stretches the sensor's frame. 1 when taken.
    int32_t SetExposureTime(uint32_t lines) override;
    uint32_t GetExposureTime() override { return m_KeptExposure; }
    uint32_t GetExposureTimeMin() override { return 1; }
    uint32_t GetExposureTimeMax() override { return 16777200; }
    uint32_t GetExposureTimeDefault() override { return 2048; }
    // 0x714 := g & 0xFF (0 when that fails), 0x715 := bit 8; 1.
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return 420; }
    uint32_t GetGlobalGainDefault() override { return 0; }

    // Every form takes only the switch; 1.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    int32_t SetExtTrigger(int32_t on, int32_t option1, int32_t option2, int32_t option3) override;
    // Register 0x404 (bit 1 columns, bit 0 lines reversed): 1, 0 when the
    // write failed (flag kept).
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;

    // ---- KEZ slots --------------------------------------------------------------------------
    int32_t IsSensorTemperatureAvailable() override { return 1; }
    // The latched 12-bit reading / 8 in degrees Celsius: 1, or 0 with the
    // output untouched when any read failed.
    int32_t GetSensorTemperature(double* celsius) override;
    // 100-microsecond units, clamped to 1-20000: 1 when the exposure took.
    int32_t SetExposureUnits(int32_t units) override;
    // Seconds, clamped to the record's range: 1 when the exposure took; 0
    // with nothing sent for a value that is not a number.
    int32_t SetExposureSeconds(double seconds) override;

    // ---- registers ----------------------------------------------------------------------------
    // {12, hi, lo} with 6 ms before and after the reply: 1 and the value, 0
    // and 0 when the exchange failed.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    // {4, hi, lo, value} under the register lock: 1 when sent.
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value, int32_t extra) override;
    // Board control registers: the write {14, reg, value}: 1 when sent; the
    // read {15, reg} with 6 ms before and after the reply: 1 and the value,
    // 0 and 0 when the exchange failed.
    int32_t WriteControlRegister(uint8_t reg, uint8_t value);
    int32_t ReadControlRegister(uint8_t reg, uint8_t* value);

    // Nanoseconds to exposure lines (at least 1).
    static uint32_t LinesOfNanoseconds(uint64_t ns);

    int32_t FrameLength() const { return m_FrameLength; }
    int32_t LineLength() const { return m_LineLength; }

    static constexpr const char* kModel = "Q75-KEZ";
    static constexpr const char* kStartupProgramme = "startup";
    static const KEZNAMEDWRITE kStartupLeading[3];
    static const KEZNAMEDWRITE kStartupNamed[10];

private:
    void RunStartup();
    void ReadFirmwareRecord();
    int32_t WriteSensorUnlocked(uint16_t address, uint32_t value);
    // Each write with a pause after it; false at the first failed write.
    bool WriteSensorSteps(const KEZNAMEDWRITE* steps, size_t count, uint32_t pauseMs);
    bool WriteLongFrameLength(uint32_t c);
    void WriteShortFrameLength();
    // The trigger's timing to the control registers.
    void WriteTriggerTiming();
    // Control registers 76-77 as the mirror and the readout mode need them.
    void WriteMirrorTiming(int32_t on);
    int32_t ApplyLines(uint64_t ns);

    std::mutex m_RegisterLock;  // every sensor write of this object
    uint32_t m_KeptExposure = 539;
    int32_t m_LineLength = 736;
    int32_t m_FrameLength = 536;
};

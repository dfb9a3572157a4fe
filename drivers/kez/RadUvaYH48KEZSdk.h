#pragma once
// The YH48-KEZ camera (kind 75), 752 x 480: a sensor with 8-bit register
// numbers and 16-bit values whose start-up list depends on its chip version,
// a window counted from the opposite corner, the external trigger written
// with verified writes, mirrors in bits 5 and 4 of register 13.
#include "drivers/kez/RadUvaKEZCmosSdk.h"

class CRadUvaYH48KEZSdk : public CRadUvaKEZCmosSdk {
public:
    using CRadUvaKEZCmosSdk::SetExtTrigger;

    CRadUvaYH48KEZSdk();

    // Register 11: 1 for 0, 0x7FFF when bit 15 is set, else value & 0x7FFF.
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    // Register 53 := (value & 0xFF) + 16; the getter answers v, or v - 16
    // from 16 up.
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    // FPGA register 15; mode 2 is written, and read back, as 3.
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    // FPGA register 11, then registers 7, 32, 71 and 175 by verified
    // writes: 0 when the FPGA write or register 7 fails (the trigger field
    // kept), else 1.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    // Register 13 with bit 5 (horizontal) and bit 4 (vertical) set for a
    // mirror that is off; the flag kept when written; the write's result.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    // Bit 1 of register 175; answers 1.
    int32_t SetAutoGain(int32_t on) override;
    // Writes, reads back and compares up to 100 times, 10 ms after each
    // miss: 1 on the first match, else 0.
    int32_t WriteSensorRegisterVerified(uint16_t reg, uint32_t value);

protected:
    void InitSensor() override;
    void OpenSettings() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;

private:
    int32_t WriteMirrors(int32_t mirrorH, int32_t mirrorV);
    int32_t m_AutoGain = 0;
};

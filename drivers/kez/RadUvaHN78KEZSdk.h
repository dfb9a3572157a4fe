#pragma once
// The HN78-KEZ camera (kind 76), 1280 x 1024, a sensor with 8-bit register
// numbers; also the part that the NP47-KEZ, QH32-KEZ and QK24-KEZ models
// share with it: exposure in register 9, gain in register 53, the clock in
// FPGA register 15 and the external trigger in FPGA register 11 with bit 8
// of register 30.
#include "drivers/kez/RadUvaKEZCmosSdk.h"

class CRadUvaHN78KEZSdk : public CRadUvaKEZCmosSdk {
public:
    using CRadUvaKEZCmosSdk::SetExtTrigger;

    // Built and opened on unit 0 (the result is not looked at).
    CRadUvaHN78KEZSdk();

    // Register 9: 1 for 0, 0x3FFF from 0x4000 up; 1 when written.
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    // Register 53 := value & 0x7F; the getter answers it & 0x7F.
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    // FPGA register 11 := 1 or 0, then bit 8 of register 30 set for on = 1;
    // 0 when either write fails (the trigger field kept), else 1.
    int32_t SetExtTrigger(int32_t on) override;
    // The access layer's form with an option: the option is not used.
    int32_t SetExtTrigger(int32_t on, int32_t option) override;

protected:
    explicit CRadUvaHN78KEZSdk(int32_t kind);
    void InitSensor() override;
    void OpenSettings() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // FPGA register 11 := 1 or 0, then register 30 := (read & keep) | set:
    // 0 when a write fails.
    int32_t TriggerWith(int32_t on, uint32_t keep, uint32_t set, bool fpgaMustHold);
};

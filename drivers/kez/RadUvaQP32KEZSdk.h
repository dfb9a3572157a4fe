#pragma once
// The QP32-KEZ camera (kind 81), 3488 x 2616, and what the KEZ models with
// 16-bit sensor addresses share with it (RK64-KEZ, QH28-KEZ, YH26-KEZ):
// register access with 16-bit addresses and values, exposure in 0x3012,
// gain and colour gains in 0x305E and 0x3056-0x305C, mirrors in bits 14
// and 15 of 0x3040, the trigger in FPGA register 11 with 0x3046-0x3162, and
// the window programme of the model table.
#include "drivers/kez/RadUvaKEZCmosSdk.h"

#include <span>

class CRadUvaQP32KEZSdk : public CRadUvaKEZCmosSdk {
public:
    using CRadUvaKEZCmosSdk::SetExtTrigger;

    CRadUvaQP32KEZSdk();

    // 16-bit address and value: 1 when sent (read: and the value), else 0.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    // 0x3012: 1 for 0, 0x3FFF from 0x4000 up.
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    // 0x305E := (value & mask) | the model's bits; the getter answers & 0x7F.
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    // Channels 0x3056, 0x3058, 0x305A, 0x305C as the global gain; others 0.
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGain(uint16_t reg) override;
    // 0x306 := 16 / 64 / 32 for mode 1 / 2 / other; read back likewise.
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    // FPGA register 11 := 0x25 or 0, then 0x3046 = 0, 0x3048 = 0x20,
    // 0x3162 = 0x9F, 0x3160 = 4 with a non-zero option, else 0. 0 when the
    // FPGA or the 0x3160 write fails, else 1.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    // Bit 14 (horizontal) or 15 (vertical) of 0x3040 set for on = 1; the
    // flag kept; answer 0.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;

protected:
    struct GAINRULE {
        uint32_t mask, bits;
    };
    CRadUvaQP32KEZSdk(int32_t kind, GAINRULE gain);
    void InitSensor() override;
    void OpenSettings() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    bool IsChannelRegister(uint16_t reg) const override;
    // The start-up list after the reset and FPGA register 15.
    virtual std::span<const KEZSTEP> StartupList() const;
    // Bit of 0x3040 set for on = 1, cleared otherwise.
    void PutReadModeBit(uint32_t bit, int32_t on);

private:
    GAINRULE m_Gain;
};

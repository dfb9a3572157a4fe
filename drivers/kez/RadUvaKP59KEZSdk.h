#pragma once
// The KP59-KEZ camera (kind 77), 1280 x 1024: a sensor written with counted
// blocks {3, register | 0x80, value high, value low} and kept in a shadow,
// no reset or start-up list, the window counted from the bottom line, an
// 800 ms settle only when the window changed, mirrors in register 7.
#include "drivers/kez/RadUvaKEZCmosSdk.h"

class CRadUvaKP59KEZSdk : public CRadUvaKEZCmosSdk {
public:
    using CRadUvaKEZCmosSdk::SetExtTrigger;

    static constexpr size_t kShadowEntries = 1024;

    // Built, opened on unit 0, gain 0 and exposure 64; the line-direction bit set.
    CRadUvaKP59KEZSdk();

    // The block and 5 ms: 1 when sent (and the shadow entry kept), else 0.
    int32_t WriteSensorRegister(uint16_t reg, uint32_t value) override;
    // Sends the read request {3, register & 0x7F}; the camera answers
    // nothing, so the value is the shadow's. 1 when sent, else 0 and 0.
    int32_t ReadSensorRegister(uint16_t reg, uint32_t* value) override;
    // Register 14 := value (no clamp); kept when written.
    int32_t SetExposureTime(uint32_t value) override;
    // Register 17 := value (16 bits); kept when written.
    int32_t SetGlobalGain(uint32_t value) override;
    // The kept values, without device access.
    uint32_t GetExposureTime() override { return m_KeptExposure; }
    uint32_t GetGlobalGain() override { return m_KeptGain; }
    // FPGA register 15 := 0 whatever the mode; the getter reads it, 3 as 2.
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    // FPGA register 11 := 37 or 0; the write's result; the trigger field is
    // not changed.
    int32_t SetExtTrigger(int32_t on) override;
    // Register 7 := 0xA01 | 0x80 (horizontal off) | 0x40 (vertical off) |
    // 0x400 (line direction); the flag kept; the write's result.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;

    uint32_t Shadow(uint16_t reg) const { return reg < kShadowEntries ? m_Shadow[reg] : 0; }

protected:
    bool ResetsOnOpen() const override { return false; }
    void InitSensor() override;
    void OpenSettings() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;

private:
    int32_t WriteMirrors();
    uint16_t m_KeptGain = 0;
    uint16_t m_KeptExposure = 0;
    uint32_t m_Shadow[kShadowEntries] = {};
    int32_t m_GeometryChanged = 0;
    int32_t m_LineDirection = 0;
    int32_t m_PendingClock = 0;
};

#pragma once
// The RK64 disk-interface camera (kind 36, CMOS, 3856 x 2764): window and
// binning, mirrors, gains and exposure through its sensor's registers in
// the 16-bit forms. With chip id 0x2C01 it verifies window and mirror
// writes, reads sensor registers and sends a frame per start command.
#include "drivers/disk/RadUvaUSB3CMOSLib.h"

constexpr uint16_t RK64_SWITCHING_CHIP = 0x2C01;

class CRadUvaRK64USB3Sdk : public CRadUvaUSB3CMOSLib {
public:
    CRadUvaRK64USB3Sdk();
    ~CRadUvaRK64USB3Sdk() override;

    // 0 done; 1 refused (outside the sensor, mode above 20), nothing
    // written and capture left alone; 20 capture not paused.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Bits 14 and 15 of the read mode; 0, or 20.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    int32_t GetMirrorH() override;
    int32_t GetMirrorV() override;
    int32_t OpenDevice() override;
    int32_t ReadImage(uint8_t* buffer, uint32_t bytes) override;
    int32_t WriteRegister16(uint16_t address, uint16_t value) override { return WriteRegisterWord(address, value); }
    // The 16-bit read with a 1 ms pause before the reply.
    int32_t ReadRegister16(uint16_t address, uint16_t* value) override;
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;

    // Setters: the write's result, 0 when capture was not paused (nothing
    // kept then). Getters: the kept value, 0 while none was set.
    int32_t SetExposureTime(uint32_t lines) override;
    uint32_t GetExposureTime() override;
    int32_t SetGlobalGain(uint32_t gain) override;
    uint32_t GetGlobalGain() override;
    int32_t SetColorGain(uint16_t address, uint32_t gain) override;
    uint32_t GetColorGain(uint16_t address) override;

protected:
    uint16_t m_ChipVersion = 0;
    int32_t m_VerifyWrites = 0;
    uint16_t m_ReadMode = 0x0041;
    int32_t m_Gain = -1;
    int32_t m_ColorGain[4] = {-1, -1, -1, -1};
    int32_t m_Exposure = -1;

private:
    bool Switching() const { return m_ChipVersion == RK64_SWITCHING_CHIP; }
    int32_t SetMirror(uint16_t bit, int32_t on, int32_t& state);
    int32_t GetMirror(uint16_t bit, int32_t& state);
};

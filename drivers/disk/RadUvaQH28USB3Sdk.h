#pragma once
// The QH28 disk-interface camera (kind 37, CMOS, 4384 x 3288). Its register
// transfers use the 16-bit forms. With chip version 0x2E00 it reads sensor
// registers, verifies its window and mirror writes and sends a frame per
// start command; with another chip its settings are applied again at each
// start.
#include "drivers/disk/RadUvaUSB3CMOSLib.h"

constexpr uint16_t QH28_SWITCHING_CHIP = 0x2E00;

class CRadUvaQH28USB3Sdk : public CRadUvaUSB3CMOSLib {
public:
    CRadUvaQH28USB3Sdk();
    ~CRadUvaQH28USB3Sdk() override;

    // The base; then, with another chip than 0x2E00, the gain, exposure and
    // vertical mirror that were set are written again (100 ms apart).
    int32_t StartCapture() override;
    // 0 done; 1 refused, nothing written; 20 capture not paused. A window
    // change ends a vertical mirror.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Accepted without effect.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    int32_t GetMirrorH() override { return m_MirrorH; }
    int32_t GetMirrorV() override;
    int32_t OpenDevice() override;
    int32_t ReadImage(uint8_t* buffer, uint32_t bytes) override;
    int32_t WriteRegister16(uint16_t address, uint16_t value) override { return WriteRegisterWord(address, value); }
    int32_t ReadRegister16(uint16_t address, uint16_t* value) override { return ReadRegisterWord(address, value); }
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;

    int32_t SetExposureTime(uint32_t lines) override;
    // The exposure set, 0 while none was.
    uint32_t GetExposureTime() override;
    int32_t SetGlobalGain(uint32_t gain) override;
    uint32_t GetGlobalGain() override;
    int32_t SetColorGain(uint16_t address, uint32_t gain) override;
    uint32_t GetColorGain(uint16_t address) override;

protected:
    uint16_t m_ChipVersion = 0;
    int32_t m_VerifyWrites = 0;
    int32_t m_ReadMode = 0x0041;
    int32_t m_Gain = -1;
    int32_t m_ColorGain[4] = {-1, -1, -1, -1};
    int32_t m_Exposure = -1;
};

#pragma once
// The QH32 disk-interface camera (kind 34, CMOS, 2592 x 1944). With chip
// version 0x1801 its registers use the 16-bit forms and it sends a frame
// per start command; with another chip they go as 8-bit pairs and its
// colour-gain registers lie elsewhere.
#include "drivers/disk/RadUvaUSB3CMOSLib.h"

constexpr uint16_t QH32_SWITCHING_CHIP = 0x1801;

class CRadUvaQH32USB3Sdk : public CRadUvaUSB3CMOSLib {
public:
    CRadUvaQH32USB3Sdk();
    ~CRadUvaQH32USB3Sdk() override;

    // 0 done; 1 refused (outside the sensor, mode above 3), nothing
    // written; 20 capture not paused.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Bit 15 of register 32; 0, or 20.
    int32_t SetMirrorV(int32_t on) override;
    int32_t GetMirrorV() override;
    int32_t OpenDevice() override;
    int32_t ReadImage(uint8_t* buffer, uint32_t bytes) override;
    int32_t WriteRegister16(uint16_t address, uint16_t value) override { return WriteRegisterWord(address, value); }
    int32_t ReadRegister16(uint16_t address, uint16_t* value) override { return ReadRegisterWord(address, value); }
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;

    int32_t SetExposureTime(uint32_t lines) override;
    uint32_t GetExposureTime() override;
    int32_t SetGlobalGain(uint32_t gain) override;
    uint32_t GetGlobalGain() override;
    // Channels named by registers 43-46 (green 1, blue, red, green 2).
    int32_t SetColorGain(uint16_t address, uint32_t gain) override;
    uint32_t GetColorGain(uint16_t address) override;

protected:
    uint16_t m_ChipVersion = 0;
    int32_t m_VerifyWrites = 0;
    int32_t m_RowStart = 0, m_ColumnStart = 0, m_RowSize = 0, m_ColumnSize = 0;

private:
    bool Switching() const { return m_ChipVersion == QH32_SWITCHING_CHIP; }
    // The register of a colour channel for this chip; 0 for another address.
    uint16_t ColorRegister(uint16_t address) const;
    // A sensor register under the pause guard, masked; 0 when it fails.
    uint32_t ReadPaused(uint16_t address, uint32_t mask);
    int32_t WritePaused(uint16_t address, uint32_t value);
};

#pragma once
// The KP67 plain USB2 camera: exposure in a 32-bit sensor word, gain in the
// control word, one 1600 x 1282 window.
#include "drivers/usb2/ZCMSdkLib.h"

#include <cstdint>

class CRadUvaKP67Sdk : public CZCMSdkLib {
public:
    CRadUvaKP67Sdk();

    using CZCMSdkLib::Open;
    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetGlobalGain;

    // Selects the unit, resets it the first time, the one window.
    int32_t Open(int32_t index) override;
    // Only 1600 x 1282 in mode 0; any other window 1.
    int32_t SetWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override { return m_Gain; }
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override { return m_Exposure; }
    int32_t WriteSensorWord(uint32_t word);
    int32_t WriteControlWord(uint32_t word);
    int32_t SetPixelClockMode(int32_t flag) override;
    int32_t GetPixelClockMode(int32_t* mode) override;

    uint32_t GetExposureTimeMin() override { return 0; }
    uint32_t GetExposureTimeMax() override { return kExposureMax; }
    uint32_t GetExposureTimeDefault() override { return 0; }
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return kGainMax; }
    uint32_t GetGlobalGainDefault() override { return 0; }
    int32_t SetColorGain(uint16_t, uint32_t) override { return 0; }
    uint32_t GetColorGainDefault(uint16_t) override { return 0; }
    int32_t ReadFpgaRegister(uint16_t, uint32_t*) override { return 0; }
    int32_t WriteFpgaRegister(uint16_t, uint32_t) override { return 0; }

    static constexpr uint32_t kGainMax = 511;
    static constexpr uint32_t kExposureMax = 1023;
    static constexpr int32_t kWidth = 1600;
    static constexpr int32_t kHeight = 1282;

    uint16_t m_Gain = 0;
    uint32_t m_SensorWord = 0;
    uint16_t m_Exposure = 0;
    CUsb2UnitFlags m_Initialised;
};

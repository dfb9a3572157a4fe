#pragma once
// The Y34 plain USB2 camera: an analogue-timing sensor driven by a 9-byte
// timing block (exposure) and the control word (gain), a fixed 640 x 480
// window.
#include "drivers/usb2/ZCMSdkLib.h"

#include <array>
#include <cstdint>

class CRadUvaY34Sdk : public CZCMSdkLib {
public:
    static constexpr std::array<uint8_t, 9> kFirstBlock{0x81, 0x00, 0x80, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00};

    CRadUvaY34Sdk();

    using CZCMSdkLib::Open;
    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetGlobalGain;

    // Selects the unit; its first open resets it and sends the first block.
    int32_t Open(int32_t index) override;
    // Keeps the window; the transfer is always the full 640 x 480.
    int32_t SetWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override { return m_Gain; }
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override { return m_Exposure; }
    // Steps 0-8 of the shutter; other steps 0.
    int32_t SetShutterStep(int32_t step);
    int32_t SetExtTrigger(int32_t on) override;
    // The timing block for (a, b), b being the exposure.
    int32_t SetTiming(uint8_t a, uint16_t b);
    int32_t WriteTimingBlock(const std::array<uint8_t, 9>& block);
    // The block SetTiming makes from the kept one.
    static std::array<uint8_t, 9> TimingBlock(const std::array<uint8_t, 9>& kept, uint8_t a, uint16_t b);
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

    static constexpr uint32_t kGainMax = 767;
    static constexpr uint32_t kExposureMax = 524;

    CUsb2UnitFlags m_Initialised;
    std::array<uint8_t, 9> m_TimingBlock{};
    int32_t m_ShutterStep = 0;
    uint16_t m_Gain = 0;
    uint8_t m_TimingA = 0;
    uint16_t m_Exposure = 0;
};

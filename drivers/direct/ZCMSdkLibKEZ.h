#pragma once
// The USB2 cameras on the KEZ board (kinds 3-8, 11, 12, 17, 22 and 75-95):
// the operations that only these models have. Like the base, each answers 0
// (not available) unless the model overrides it.
#include "drivers/direct/ZCMSdkLib.h"

class CZCMSdkLibKEZ : public CZCMSdkLib {
public:
    CZCMSdkLibKEZ() = default;
    ~CZCMSdkLibKEZ() override;

    // Cooler voltage; non-zero on success.
    virtual int32_t SetPertierVoltage(int32_t value);
    // Exposure in seconds (the model of kind 22); non-zero on success.
    virtual int32_t IsExposureSecondsSupported();
    virtual int32_t SetExposureSeconds(double seconds);
    virtual int32_t GetExposureSeconds(double* seconds);
    virtual int32_t GetExposureSecondsMin(double* seconds);
    virtual int32_t GetExposureSecondsMax(double* seconds);
    // Sensor temperature in degrees Celsius (kind 22); non-zero when read.
    virtual int32_t GetSensorTemperature(double* celsius);
    // Cooler monitor in millivolts (kinds 3-6, 17); -1 when it cannot be read.
    virtual int32_t GetPertierMonitor();
    // Kind 83: applies the clock mode that SetPixelClockMode kept as pending.
    virtual int32_t ApplyPixelClockMode();

    // Registers 43-46: sensor register := value & 0xFF; default 14. Other
    // registers 0.
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;
};

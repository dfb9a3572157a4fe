#pragma once
// The monochrome SWIR sensor on I2C, locked, checked paths bracketed by FPGA
// 159.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX993 : public CSensorBase {
public:
    CSensorIMX993(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    void SetCameraModel(uint32_t model) override;

    // Cooler and temperature.
    int32_t IsPeltierAvailable() override;
    int32_t GetPeltier() override;
    int32_t SetPeltier(int32_t on) override;
    int32_t SetPeltierAuxBit(int32_t on) override;
    int32_t GetTemperature(double* celsius) override;

    int32_t m_Work1 = 0;  // working members of the exposure, ROI and trigger operations
    int32_t m_Work2 = 0;
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t m_FrameTimeMs = 0;  // the frame just programmed
};

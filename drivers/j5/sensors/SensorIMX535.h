#pragma once
// The colour CMOS sensor on I2C, locked, every transfer retried.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX535 : public CSensorBase {
public:
    CSensorIMX535(CControllerBase* controller, uint8_t busAddress);
    // A conversion started in register 1942, awaited there (up to 101
    // reads), then the result in register 1940.
    int32_t GetTemperature(double* celsius) override;
    int32_t InitSensor() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
    int32_t ReadSensorRegisterChecked(uint32_t reg, int32_t* value) override;

    int32_t m_Work1 = 0;  // working members of the exposure, ROI and trigger operations
    int32_t m_Work2 = 0;

    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t WriteTriggerTiming(int32_t withEnable) override;
private:
    bool WaitIdle();
    bool ReadWhenIdle(uint32_t reg, int32_t* value);
};

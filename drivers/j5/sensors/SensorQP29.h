#pragma once
// The colour CMOS sensor on I2C, locked, reads gated by the bridge status.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorQP29 : public CSensorBase {
public:
    CSensorQP29(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    int32_t m_LineLengthCode = 562;
    int32_t m_ShutterLineCount = 8;
    int32_t m_FrameLineCount = 1420;
    int32_t m_ShutterApplied = 0;
    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    int32_t ApplyExposureUs(uint64_t microseconds) override;
};

#pragma once
// The colour CMOS sensor on I2C, locked, reads gated by the bridge status.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorQP29 : public CSensorBase {
public:
    CSensorQP29(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    // x, width up to 4, y up to 2, height up to 4 (mode 0 aligned first); column blocks and rows.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    int32_t m_LineLengthCode = 562;
    int32_t m_ShutterLineCount = 8;
    int32_t m_FrameLineCount = 1420;
    int32_t m_ShutterApplied = 0;
    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    int32_t ApplyExposureUs(uint64_t microseconds) override;
};

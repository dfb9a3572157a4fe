#pragma once
// The colour CMOS sensor on I2C whose registers are read back from the values
// last written.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX183 : public CSensorBase {
public:
    CSensorIMX183(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    // The full array in mode 0 or the half-size read-out: the drive mode of that size.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // Switches between full resolution (0) and the faster half-size
    // read-out (1); the same mode writes nothing, another mode stops the
    // stream and answers 0.
    int32_t SetDriveMode(int32_t mode);
    ~CSensorIMX183() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    CRegisterShadow m_RegisterShadow;
    int32_t m_DriveMode = -1;
    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTimeUs(int32_t exposure) override;
};

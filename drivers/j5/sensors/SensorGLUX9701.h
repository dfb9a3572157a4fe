#pragma once
// The monochrome CMOS sensor on I2C, locked, 1 ms before each write.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorGLUX9701 : public CSensorBase {
public:
    CSensorGLUX9701(CControllerBase* controller, uint8_t busAddress);
    // Sensor registers 392 (low) and 393 (high), both read checked.
    int32_t GetTemperature(double* celsius) override;
};

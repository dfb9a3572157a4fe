#pragma once
// The colour CMOS sensor on I2C with 16-bit registers and values.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorRH24 : public CSensorBase {
public:
    CSensorRH24(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
};

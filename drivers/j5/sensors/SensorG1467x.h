#pragma once
// The cooled colour head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorG1467x : public CSensorBase {
public:
    CSensorG1467x(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;

    int32_t m_TargetTemperature = 0;  // degrees Celsius
};

#pragma once
// The monochrome line-scan head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorYH43 : public CSensorBase {
public:
    CSensorYH43(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
};

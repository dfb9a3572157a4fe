#pragma once
// The colour line-scan head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorYN59 : public CSensorBase {
public:
    CSensorYN59(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
};

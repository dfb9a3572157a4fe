#pragma once
// The monochrome head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorQ87ZELT : public CSensorBase {
public:
    CSensorQ87ZELT(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
};

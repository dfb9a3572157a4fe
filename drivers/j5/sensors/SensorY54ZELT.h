#pragma once
// The monochrome head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorY54ZELT : public CSensorBase {
public:
    CSensorY54ZELT(CControllerBase* controller, uint8_t busAddress);
};

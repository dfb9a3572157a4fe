#pragma once
// The monochrome head whose settings are FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorY54ZELT : public CSensorBase {
public:
    CSensorY54ZELT(CControllerBase* controller, uint8_t busAddress);
    // Waits up to 10 s for the head, takes its exposure as the default and
    // applies gain, mirrors and the 640 x 512 region; 1.
    int32_t InitSensor() override;
};

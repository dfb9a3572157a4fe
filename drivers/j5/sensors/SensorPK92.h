#pragma once
// The monochrome head with no register path of its own.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorPK92 : public CSensorBase {
public:
    CSensorPK92(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
};

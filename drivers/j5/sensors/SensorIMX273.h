#pragma once
// The colour CMOS sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX273 : public CSensorBase {
public:
    CSensorIMX273(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
};

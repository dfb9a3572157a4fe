#pragma once
// The colour CMOS sensor on I2C, locked, reads gated by the bridge status.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX675 : public CSensorBase {
public:
    CSensorIMX675(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
};

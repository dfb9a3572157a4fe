#pragma once
// The colour CMOS sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX226 : public CSensorBase {
public:
    CSensorIMX226(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t WriteSensorRegisterChecked(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegisterChecked(uint32_t reg, int32_t* value) override;
};

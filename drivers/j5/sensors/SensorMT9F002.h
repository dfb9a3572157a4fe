#pragma once
// The colour CMOS sensor on I2C with 16-bit registers and values; registers
// with bit 15 set are read from the auxiliary device.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorMT9F002 : public CSensorBase {
public:
    CSensorMT9F002(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    int32_t m_ReadMode = 0x41;  // shadow of register 0x3040
};

#pragma once
// The colour CMOS sensor on I2C with 16-bit registers and values.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorMT9F001 : public CSensorBase {
public:
    CSensorMT9F001(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;

    int32_t m_ReadMode = 0x41;  // shadow of register 0x3040
};

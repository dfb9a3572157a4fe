#include "drivers/j5/sensors/SensorMT9F002.h"

CSensorMT9F002::CSensorMT9F002(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9F002, controller, busAddress)
{
}

int32_t CSensorMT9F002::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    if (!(reg & 0x8000))
        return ReadShape(SHAPE_I2C_16_16, reg, value);
    uint8_t byte = 0;
    if (!m_Controller->ReadAuxDevice(uint8_t(reg), &byte))
        return 0;
    *value = byte;
    return 1;
}

#include "drivers/j5/sensors/SensorQP29.h"

CSensorQP29::CSensorQP29(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_QP29, controller, busAddress)
{
}

int32_t CSensorQP29::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    return ReadGated(reg, value);
}

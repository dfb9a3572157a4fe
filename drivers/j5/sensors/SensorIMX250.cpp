#include "drivers/j5/sensors/SensorIMX250.h"

CSensorIMX250::CSensorIMX250(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX250, controller, busAddress)
{
}

int32_t CSensorIMX250::AccessBoardRegister(int32_t function, void* data)
{
    return PassWaitTime(function, data);
}

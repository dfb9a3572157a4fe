#include "drivers/j5/sensors/SensorIMX252.h"

CSensorIMX252::CSensorIMX252(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX252, controller, busAddress)
{
}

int32_t CSensorIMX252::AccessBoardRegister(int32_t function, void* data)
{
    return PassWaitTime(function, data);
}

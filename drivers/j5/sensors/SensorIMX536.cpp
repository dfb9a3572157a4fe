/*
 * Brings up the head with one checked write and the closing steps, and hands board functions to
 * PassWaitTime.
 */
#include "drivers/j5/sensors/SensorIMX536.h"

CSensorIMX536::CSensorIMX536(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX536, controller, busAddress)
{
}

int32_t CSensorIMX536::AccessBoardRegister(int32_t function, void* data)
{
    return PassWaitTime(function, data);
}

int32_t CSensorIMX536::InitSensor()
{
    WriteSensorRegisterChecked(0x702, 8);
    RunClosingSteps();
    return 1;
}

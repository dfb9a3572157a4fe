/*
 * Start-up consists of the closing steps alone and always reports success.
 */
#include "drivers/j5/sensors/SensorYH43.h"

CSensorYH43::CSensorYH43(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_YH43, controller, busAddress)
{
}

int32_t CSensorYH43::InitSensor()
{
    RunClosingSteps();
    return 1;
}

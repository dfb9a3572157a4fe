/*
 * Needs no sensor registers of its own at start, just the shared closing steps.
 */
#include "drivers/j5/sensors/SensorIMX178.h"

CSensorIMX178::CSensorIMX178(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX178, controller, busAddress)
{
}

int32_t CSensorIMX178::InitSensor()
{
    RunClosingSteps();
    return 1;
}

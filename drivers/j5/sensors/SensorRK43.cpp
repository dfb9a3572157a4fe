/*
 * Initialises the RK43 by the shared closing steps alone, answering 1.
 */
#include "drivers/j5/sensors/SensorRK43.h"

CSensorRK43::CSensorRK43(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_RK43, controller, busAddress)
{
}

int32_t CSensorRK43::InitSensor()
{
    RunClosingSteps();
    return 1;
}

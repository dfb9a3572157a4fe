/*
 * Initialises the head by running the inherited closing steps alone.
 */
#include "drivers/j5/sensors/SensorPK92.h"

CSensorPK92::CSensorPK92(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_PK92, controller, busAddress)
{
}

int32_t CSensorPK92::InitSensor()
{
    RunClosingSteps();
    return 1;
}

/*
 * Gives the head its one register write at start, then the shared closing steps.
 */
#include "drivers/j5/sensors/SensorIMX174.h"

CSensorIMX174::CSensorIMX174(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX174, controller, busAddress)
{
}

int32_t CSensorIMX174::InitSensor()
{
    WriteSensorRegister(0x458, 20);
    RunClosingSteps();
    return 1;
}

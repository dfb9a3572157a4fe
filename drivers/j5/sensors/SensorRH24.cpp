/*
 * Sends the RH24 register programme over I2C; the closing steps run only when that send succeeds.
 */
#include "drivers/j5/sensors/SensorRH24.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorRH24::CSensorRH24(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_RH24, controller, busAddress)
{
}

int32_t CSensorRH24::InitSensor()
{
    if (!SendSensorProgramme(*this, "RH24", kSensorI2c16x16, Rh24InitProgramme()))
        return 0;
    RunClosingSteps();
    return 1;
}

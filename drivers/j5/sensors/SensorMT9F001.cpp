/*
 * Detects the sensor by a nonzero value in register 0 and initialises it with a register programme
 * sent over I2C.
 */
#include "drivers/j5/sensors/SensorMT9F001.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorMT9F001::CSensorMT9F001(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9F001, controller, busAddress)
{
}

int32_t CSensorMT9F001::IsSensorPresent()
{
    int32_t chip = 0;
    return ReadSensorRegister(0x0000, &chip) && chip != 0 ? 1 : 0;
}

int32_t CSensorMT9F001::InitSensor()
{
    // A failed programme answers 0 and skips the closing steps.
    if (!SendSensorProgramme(*this, "MT9F001", kSensorI2c16x16, Mt9f001InitProgramme()))
        return 0;
    RunClosingSteps();
    return 1;
}

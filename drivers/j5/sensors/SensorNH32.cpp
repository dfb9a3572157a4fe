/*
 * Hands m_Shadow to each timing register write and answers sensor reads by looking the register up
 * in it; initialisation is the shared InitKaiHead programme.
 */
#include "drivers/j5/sensors/SensorNH32.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorNH32::CSensorNH32(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_NH32, controller, busAddress)
{
}

int32_t CSensorNH32::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return WriteTimingRegister(reg, value, m_Shadow);
}

int32_t CSensorNH32::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    return m_Shadow.Lookup(reg, value);
}

int32_t CSensorNH32::InitSensor()
{
    return InitKaiHead(*this, "NH32", false);
}

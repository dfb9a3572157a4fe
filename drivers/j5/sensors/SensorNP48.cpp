/*
 * Register writes pass m_Shadow along and reads are looked up in it; unlike the NH32 head, this
 * one calls InitKaiHead with true as last argument.
 */
#include "drivers/j5/sensors/SensorNP48.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorNP48::CSensorNP48(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_NP48, controller, busAddress)
{
}

int32_t CSensorNP48::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return WriteTimingRegister(reg, value, m_Shadow);
}

int32_t CSensorNP48::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    return m_Shadow.Lookup(reg, value);
}

int32_t CSensorNP48::InitSensor()
{
    return InitKaiHead(*this, "NP48", true);
}

/*
 * Register writes take the timing path together with m_Shadow, and reads are answered from that
 * shadow instead of asking the sensor. Initialisation is left to the shared InitKaiHead.
 */
#include "drivers/j5/sensors/SensorQP34.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorQP34::CSensorQP34(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_QP34, controller, busAddress)
{
}

int32_t CSensorQP34::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return WriteTimingRegister(reg, value, m_Shadow);
}

int32_t CSensorQP34::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    return m_Shadow.Lookup(reg, value);
}

int32_t CSensorQP34::InitSensor()
{
    return InitKaiHead(*this, "QP34", false);
}

/*
 * Leaves the head's whole initialisation to InitZeltHead and returns its result unchanged.
 */
#include "drivers/j5/sensors/SensorQ87ZELT.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorQ87ZELT::CSensorQ87ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Q87ZELT, controller, busAddress)
{
}

int32_t CSensorQ87ZELT::InitSensor()
{
    return InitZeltHead(*this);
}

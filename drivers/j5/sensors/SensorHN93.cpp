/*
 * Binds the HN93 to its sensor class and leaves the whole initialisation to InitFromHeadSettings.
 */
#include "drivers/j5/sensors/SensorHN93.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorHN93::CSensorHN93(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_HN93, controller, busAddress)
{
}

int32_t CSensorHN93::InitSensor()
{
    return InitFromHeadSettings(*this);
}

#include "drivers/j5/sensors/SensorHN93.h"

CSensorHN93::CSensorHN93(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_HN93, controller, busAddress)
{
}

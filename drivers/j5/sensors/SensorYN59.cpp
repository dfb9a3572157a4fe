#include "drivers/j5/sensors/SensorYN59.h"

CSensorYN59::CSensorYN59(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_YN59, controller, busAddress)
{
}

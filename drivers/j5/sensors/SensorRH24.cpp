#include "drivers/j5/sensors/SensorRH24.h"

CSensorRH24::CSensorRH24(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_RH24, controller, busAddress)
{
}

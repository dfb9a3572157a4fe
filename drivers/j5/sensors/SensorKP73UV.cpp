#include "drivers/j5/sensors/SensorKP73UV.h"

CSensorKP73UV::CSensorKP73UV(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_KP73UV, controller, busAddress)
{
}

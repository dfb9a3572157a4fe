#include "drivers/j5/sensors/SensorG1467x.h"

CSensorG1467x::CSensorG1467x(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_G1467X, controller, busAddress)
{
}

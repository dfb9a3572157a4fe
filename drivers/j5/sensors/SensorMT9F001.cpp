#include "drivers/j5/sensors/SensorMT9F001.h"

CSensorMT9F001::CSensorMT9F001(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9F001, controller, busAddress)
{
}

#include "drivers/j5/sensors/SensorMT9P001.h"

CSensorMT9P001::CSensorMT9P001(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_MT9P001, controller, busAddress)
{
}

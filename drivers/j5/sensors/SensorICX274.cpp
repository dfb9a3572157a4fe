/*
 * Ties the head to SENSOR_ICX274 and adds no setup step.
 */
#include "drivers/j5/sensors/SensorICX274.h"

CSensorICX274::CSensorICX274(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_ICX274, controller, busAddress)
{
}

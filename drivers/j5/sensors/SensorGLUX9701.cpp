#include "drivers/j5/sensors/SensorGLUX9701.h"

CSensorGLUX9701::CSensorGLUX9701(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_GLUX9701, controller, busAddress)
{
}

#include "drivers/j5/sensors/SensorIMX487.h"

CSensorIMX487::CSensorIMX487(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX487, controller, busAddress)
{
}

#include "drivers/j5/sensors/SensorKP76.h"

CSensorKP76::CSensorKP76(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_KP76, controller, busAddress)
{
}

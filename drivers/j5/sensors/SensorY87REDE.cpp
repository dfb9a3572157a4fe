#include "drivers/j5/sensors/SensorY87REDE.h"

CSensorY87REDE::CSensorY87REDE(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Y87REDE, controller, busAddress)
{
}

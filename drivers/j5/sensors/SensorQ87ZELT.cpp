#include "drivers/j5/sensors/SensorQ87ZELT.h"

CSensorQ87ZELT::CSensorQ87ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Q87ZELT, controller, busAddress)
{
}

#include "drivers/j5/sensors/SensorY54ZELT.h"

CSensorY54ZELT::CSensorY54ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Y54ZELT, controller, busAddress)
{
}

/*
 * Sets up the Y54ZELT head on CSensorBase and leaves its whole initialisation to InitZeltHead.
 */
#include "drivers/j5/sensors/SensorY54ZELT.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorY54ZELT::CSensorY54ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Y54ZELT, controller, busAddress)
{
}

int32_t CSensorY54ZELT::InitSensor()
{
    return InitZeltHead(*this);
}

#include "drivers/j5/sensors/SensorY54ZELT.h"

CSensorY54ZELT::CSensorY54ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Y54ZELT, controller, busAddress)
{
}

int32_t CSensorY54ZELT::InitSensor()
{
    // Without a controller there is no head to wait for.
    if (m_Controller)
        WaitHeadRegister22();
    TakeHeadExposure();
    RunClosingSteps();
    return 1;
}

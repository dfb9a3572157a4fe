#include "drivers/j5/sensors/SensorQ87ZELT.h"

CSensorQ87ZELT::CSensorQ87ZELT(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Q87ZELT, controller, busAddress)
{
}

int32_t CSensorQ87ZELT::InitSensor()
{
    if (m_Controller)
        WaitHeadRegister22();
    TakeHeadExposure();
    RunClosingSteps();
    return 1;
}

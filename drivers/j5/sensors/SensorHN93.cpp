#include "drivers/j5/sensors/SensorHN93.h"

CSensorHN93::CSensorHN93(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_HN93, controller, busAddress)
{
}

int32_t CSensorHN93::InitSensor()
{
    int32_t gain = 0;
    if (GetGlobalGain(&gain))
        m_Geometry.m_GlobalGain.Value = gain;
    TakeHeadExposure();
    RunClosingSteps();
    return 1;
}

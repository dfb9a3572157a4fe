#include "drivers/j5/sensors/SensorYN59.h"

CSensorYN59::CSensorYN59(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_YN59, controller, busAddress)
{
}

int32_t CSensorYN59::InitSensor()
{
    int32_t gain = 0;
    if (GetGlobalGain(&gain))
        m_Geometry.m_GlobalGain.Value = gain;
    TakeHeadExposure();
    RunClosingSteps();
    return 1;
}

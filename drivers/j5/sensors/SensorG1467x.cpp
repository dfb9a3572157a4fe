#include "drivers/j5/sensors/SensorG1467x.h"

CSensorG1467x::CSensorG1467x(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_G1467X, controller, busAddress)
{
}

int32_t CSensorG1467x::InitSensor()
{
    if (m_Controller)
        WaitHeadRegister22();  // the 1 ms timer resolution is the only one here
    m_Geometry.m_ExposureTimeUs.Max = m_CameraModel == 105 || m_CameraModel == 106 ? 100000000
                                      : m_CameraModel == 107                         ? 10000000
                                                                                     : 100000;
    TakeHeadExposure();
    RunClosingSteps();
    if (m_CameraModel == 108)
        WriteSensorRegister(80, 3);
    GetSensorTemperature(&m_TargetTemperature);
    return 1;
}

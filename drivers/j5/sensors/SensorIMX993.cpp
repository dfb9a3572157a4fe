#include "drivers/j5/sensors/SensorIMX993.h"

CSensorIMX993::CSensorIMX993(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX993, controller, busAddress)
{
}

void CSensorIMX993::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 131);
}

int32_t CSensorIMX993::InitSensor()
{
    WriteSensorRegisterChecked(0x702, 0);
    SetBlackLevel(m_Geometry.m_BlackLevel.Default);
    ReadConversionGain(0x50, 0x5F);
    RunClosingSteps();
    return 1;
}

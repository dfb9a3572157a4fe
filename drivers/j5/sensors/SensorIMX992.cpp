#include "drivers/j5/sensors/SensorIMX992.h"

CSensorIMX992::CSensorIMX992(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX992, controller, busAddress)
{
}

void CSensorIMX992::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 129);
}

int32_t CSensorIMX992::InitSensor()
{
    WriteSensorRegisterChecked(0x702, 0);
    SetBlackLevel(m_Geometry.m_BlackLevel.Default);
    ReadConversionGain(0x50, 0x5F);
    RunClosingSteps();
    return 1;
}

#include "drivers/j5/sensors/SensorIMX991.h"

CSensorIMX991::CSensorIMX991(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX991, controller, busAddress)
{
}

void CSensorIMX991::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 111);
}

int32_t CSensorIMX991::CheckColorModeB()
{
    return CheckColorModeBByBoard();
}

int32_t CSensorIMX991::InitSensor()
{
    WriteSensorRegisterChecked(0x702, 0);
    const bool variant = GetBoardVersionBit14() != 0;
    m_Geometry.m_BlackLevel.Default = variant ? 15 : 60;
    SetBlackLevel(m_Geometry.m_BlackLevel.Default);
    ReadConversionGain(0x50, 0x5F);
    RunClosingSteps();
    m_Geometry.m_ExposureSecMin = variant ? 0.000014252 : 0.000020333;
    return 1;
}

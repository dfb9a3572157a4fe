#include "drivers/j5/sensors/SensorIMX990.h"

CSensorIMX990::CSensorIMX990(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX990, controller, busAddress)
{
}

void CSensorIMX990::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 109);
}

int32_t CSensorIMX990::CheckColorModeB()
{
    return CheckColorModeBByBoard();
}

int32_t CSensorIMX990::InitSensor()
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

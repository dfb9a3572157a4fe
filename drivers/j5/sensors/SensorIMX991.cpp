#include "drivers/j5/sensors/SensorIMX991.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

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
    return InitImx99xHead(*this, true);
}

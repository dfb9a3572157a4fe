#include "drivers/j5/sensors/SensorIMX993.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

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
    return InitImx99xHead(*this, false);
}

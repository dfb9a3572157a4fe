#include "drivers/j5/sensors/SensorIMX993.h"

CSensorIMX993::CSensorIMX993(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX993, controller, busAddress)
{
}

void CSensorIMX993::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 131);
}

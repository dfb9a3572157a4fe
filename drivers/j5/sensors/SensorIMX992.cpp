#include "drivers/j5/sensors/SensorIMX992.h"

CSensorIMX992::CSensorIMX992(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX992, controller, busAddress)
{
}

void CSensorIMX992::SetCameraModel(uint32_t model)
{
    SetPairedCameraModel(model, 129);
}

#include "drivers/j5/sensors/SensorIMX992.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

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
    return InitImx99xHead(*this, false);
}

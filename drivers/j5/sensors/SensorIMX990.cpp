#include "drivers/j5/sensors/SensorIMX990.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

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
    return InitImx99xHead(*this, true);
}

#include "drivers/j5/sensors/SensorIMX226.h"

CSensorIMX226::CSensorIMX226(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX226, controller, busAddress)
{
}

// A plain write: no status wait.
int32_t CSensorIMX226::WriteSensorRegisterChecked(uint32_t reg, uint32_t value)
{
    return WriteSensorRegister(reg, value);
}

// Up to 30 plain reads, no status wait and no pause.
int32_t CSensorIMX226::ReadSensorRegisterChecked(uint32_t reg, int32_t* value)
{
    if (!value)
        return 0;
    for (int32_t attempt = 0; attempt < 30; ++attempt) {
        int32_t read = 0xAAAA;
        if (ReadSensorRegister(reg, &read)) {
            *value = read;
            return 1;
        }
    }
    return 0;
}

int32_t CSensorIMX226::InitSensor()
{
    RunClosingSteps();
    return 1;
}

#include "drivers/j5/sensors/SensorGLUX9701.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"

CSensorGLUX9701::CSensorGLUX9701(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_GLUX9701, controller, busAddress)
{
}

int32_t CSensorGLUX9701::GetTemperature(double* celsius)
{
    constexpr uint32_t kTemperatureLow = 392;
    int32_t low = 0;
    int32_t high = 0;
    if (!celsius || !ReadSensorRegisterChecked(kTemperatureLow, &low) ||
        !ReadSensorRegisterChecked(kTemperatureLow + 1, &high))
        return 0;
    return j5thermal::AnswerCelsius(j5thermal::Glux9701Celsius(uint16_t((high & 0xFF) << 8 | (low & 0xFF))), celsius);
}

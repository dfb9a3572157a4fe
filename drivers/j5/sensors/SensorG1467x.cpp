/*
 * Controls the cooler and temperature readout of one thermal head through its sensor registers,
 * and sets the head up at start. Temperatures pass through a command register: a read command
 * comes before the result bytes are fetched, and a write command follows the set-point bytes. The
 * wanted temperature is kept in m_TargetTemperature, so it can be applied again when the cooler is
 * switched on.
 */
#include "drivers/j5/sensors/SensorG1467x.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"

#include <cmath>

namespace {

constexpr uint32_t kCoolerRegister = 81;
// The two set-point bytes are not neighbours: the cooler and command registers, 81 and 82, lie
// between them.
constexpr uint32_t kSetPointLow = 80;
constexpr uint32_t kSetPointHigh = 83;
constexpr uint32_t kG1467xCommand = 82;
constexpr uint32_t kCommandMode = 84;
constexpr uint32_t kCurrentLow = 4;
constexpr uint32_t kCurrentHigh = 5;
constexpr uint32_t kModeRead = 2;
constexpr uint32_t kModeWrite = 0;
constexpr uint32_t kCommandIdle = 0;
constexpr uint32_t kCommandRead = 2;
constexpr uint32_t kCommandWrite = 1;

}  // namespace

CSensorG1467x::CSensorG1467x(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_G1467X, controller, busAddress)
{
}

// A failed read answers 0, just like a cooler that is off.
int32_t CSensorG1467x::GetPeltier()
{
    int32_t value = 0;
    return ReadSensorRegister(kCoolerRegister, &value) ? (value & 1) : 0;
}

int32_t CSensorG1467x::SetPeltier(int32_t on)
{
    if (!WriteSensorRegister(kCoolerRegister, on > 0 ? 1 : 0))
        return 0;
    // The cooler must be on first, because SetSensorTemperature writes nothing while GetPeltier
    // reads 0. Its result is ignored.
    if (on > 0)
        SetSensorTemperature(m_TargetTemperature);
    return 1;
}

bool CSensorG1467x::ReadThermistor(uint32_t lowRegister, uint32_t highRegister, double* celsius)
{
    WriteSensorRegister(kCommandMode, kModeRead);
    // Going through idle makes the command register change from 0 to 2 even when the last command
    // was also a read.
    WriteSensorRegister(kG1467xCommand, kCommandIdle);
    WriteSensorRegister(kG1467xCommand, kCommandRead);
    int32_t low = 0;
    int32_t high = 0;
    if (!ReadSensorRegister(lowRegister, &low) || !ReadSensorRegister(highRegister, &high))
        return false;
    *celsius = j5thermal::G1467xCelsius(uint16_t((high & 0xFF) << 8 | (low & 0xFF)));
    return true;
}

int32_t CSensorG1467x::GetTemperature(double* celsius)
{
    double value = 0.0;
    if (!celsius || GetPeltier() <= 0 || !ReadThermistor(kCurrentLow, kCurrentHigh, &value))
        return 0;
    return j5thermal::AnswerCelsius(value, celsius);
}

int32_t CSensorG1467x::GetSensorTemperature(int32_t* celsius)
{
    double value = 0.0;
    // The finite check comes before the integer conversion, which is undefined for NaN or
    // infinity.
    if (!celsius || !IsSensorTempControlAvailable() || GetPeltier() < 1 ||
        !ReadThermistor(kSetPointLow, kSetPointHigh, &value) || !std::isfinite(value))
        return 0;
    *celsius = int32_t(std::trunc(value));
    return 1;
}

int32_t CSensorG1467x::SetSensorTemperature(int32_t celsius)
{
    // Stored before the checks, so a target refused while the cooler is off is still applied by a
    // later SetPeltier(1).
    m_TargetTemperature = celsius;
    if (!IsSensorTempControlAvailable() || GetPeltier() < 1)
        return 0;
    const int32_t code = j5thermal::G1467xCode(celsius);
    // A code of 0x1234 puts 0x34 in register 80 and 0x12 in 83, both before the write command.
    WriteSensorRegister(kSetPointLow, uint32_t(code & 0xFF));
    WriteSensorRegister(kSetPointHigh, uint32_t((code >> 8) & 0xFF));
    WriteSensorRegister(kCommandMode, kModeWrite);
    WriteSensorRegister(kG1467xCommand, kCommandIdle);
    WriteSensorRegister(kG1467xCommand, kCommandWrite);
    return 1;
}

int32_t CSensorG1467x::InitSensor()
{
    if (m_Controller)
        WaitHeadRegister22();  // the 1 ms timer resolution is the only one here
    m_Geometry.m_ExposureTimeUs.Max = m_CameraModel == 105 || m_CameraModel == 106 ? 100000000
                                      : m_CameraModel == 107                         ? 10000000
                                                                                     : 100000;
    TakeHeadExposure();
    RunClosingSteps();
    if (m_CameraModel == 108)
        WriteSensorRegister(80, 3);
    // On failure the getter leaves its argument alone, so the previous target survives.
    GetSensorTemperature(&m_TargetTemperature);
    return 1;
}

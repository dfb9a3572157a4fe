/*
 * Reads the GLUX9701's temperature, finds and restarts the sensor, and keeps the frame and line
 * periods equal in head and FPGA. InitSensor reads both periods from the head, copies them into
 * the FPGA and then sets the default exposure. That last step compares the wanted frame period
 * with m_FramePeriodApplied, so the period has to be read first.
 */
#include "drivers/j5/sensors/SensorGLUX9701.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"
#include "platform/Sleep.h"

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

namespace {

constexpr uint32_t kProbeFirstWaitMs = 7000;
constexpr uint32_t kRestartWaitMs = 5000;
constexpr int32_t kRestarts = 5;

}  // namespace

// Can block for 32 seconds: 7 s before the first retry, then 5 s after each of five restarts. A
// value above 8 in register 19 or a 3 in register 33 answers at once.
int32_t CSensorGLUX9701::IsSensorPresent()
{
    if (!m_Controller)
        return 0;
    auto answered = [this] {
        uint8_t state = 0;
        return m_Controller->ReadFpgaRegister(33, &state) && state == 3;
    };
    uint8_t version = 0;
    if ((m_Controller->ReadFpgaRegister(19, &version) && version > 8) || answered())
        return 1;
    Sleep(kProbeFirstWaitMs);
    for (int32_t attempt = 0; attempt < kRestarts; ++attempt) {
        if (answered())
            return 1;
        RestartSensor();
        Sleep(kRestartWaitMs);
    }
    return 0;
}

int32_t CSensorGLUX9701::RestartSensor()
{
    if (!m_Controller)
        return 0;
    uint8_t value = 0;
    if (!m_Controller->ReadFpgaRegister(164, &value))
        return 0;
    return m_Controller->WriteFpgaRegister(164, uint8_t(value | 2)) ? 1 : 0;
}

int32_t CSensorGLUX9701::ReadFramePeriod()
{
    int32_t period = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        int32_t byte = 0;
        if (!ReadSensorRegister(5 + i, &byte))
            return 0;
        // Only four bits of the last byte count, so the result stays within 28 bits and cannot
        // turn negative.
        period |= (byte & (i == 3 ? 0x0F : 0xFF)) << (8 * i);
    }
    return period;
}

int32_t CSensorGLUX9701::ReadLinePeriod()
{
    int32_t low = 0;
    int32_t high = 0;
    if (!ReadSensorRegister(9, &low) || !ReadSensorRegister(10, &high))
        return 0;
    return (high & 0xFF) << 8 | (low & 0xFF);
}

void CSensorGLUX9701::WriteFpgaFrameLength(int32_t period)
{
    if (!m_Controller)
        return;
    for (uint8_t i = 0; i < 4; ++i)
        m_Controller->WriteFpgaRegister(uint8_t(80 + i), uint8_t((period >> (8 * i)) & (i == 3 ? 0x0F : 0xFF)));
}

void CSensorGLUX9701::WriteFpgaLineLength(int32_t length)
{
    WriteFpgaWord(84, uint16_t(length));
}

int32_t CSensorGLUX9701::InitSensor()
{
    RunClosingSteps();
    // SetExposureTime refuses while this flag is set, so it must be cleared before the default
    // exposure below.
    m_Geometry.m_ShortExposureMode = 0;
    // 120 clocks in seconds: 60000 kHz gives 0.000002. A clock of 0 gives a step of 0 instead of a
    // division by zero.
    m_Geometry.m_ExposureStepSec = m_Geometry.m_PixelClockKHz ? 120.0 / m_Geometry.m_PixelClockKHz / 1000 : 0;
    m_FramePeriodApplied = ReadFramePeriod();
    m_Geometry.m_LineLength = ReadLinePeriod();
    WriteFpgaFrameLength(m_FramePeriodApplied);
    WriteFpgaLineLength(m_Geometry.m_LineLength);
    SetExposureTime(m_Geometry.m_ExposureTime.Default);
    return 1;
}

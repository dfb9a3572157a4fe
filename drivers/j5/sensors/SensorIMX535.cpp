/*
 * Gives register access its own retry layer and builds the temperature reading and bring-up on it.
 * Plain reads and writes take the register lock and repeat a failed transfer; checked reads also
 * wait for the bridge to go idle and ask for two equal values. GetTemperature uses the plain calls
 * to start a conversion, poll it and fetch the result. InitSensor sets black level and conversion
 * gain, then reads the sensor mode for certain camera models before the closing steps.
 */
#include "drivers/j5/sensors/SensorIMX535.h"

#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/ThermalFormulas.h"

#include "platform/Sleep.h"

CSensorIMX535::CSensorIMX535(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX535, controller, busAddress)
{
}

namespace {

constexpr int32_t kAttempts = 5;
constexpr uint32_t kRetryMs = 50;
constexpr int32_t kPasses = 5;
constexpr uint32_t kPassPauseMs = 10;

// Up to 5 attempts, 50 ms after each failure.
template <typename Transfer>
int32_t Retried(Transfer transfer)
{
    for (int32_t attempt = 0; attempt < kAttempts; ++attempt) {
        if (transfer())
            return 1;
        // The pause also follows the last failure, so five failed attempts sleep 250 ms in total
        // before 0 is returned.
        Sleep(kRetryMs);
    }
    return 0;
}

}  // namespace

int32_t CSensorIMX535::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    if (!m_Controller)
        return 0;
    // Held until the return, so the 1 ms pause and the retries all run under the lock.
    const auto lock = LockRegisters();
    Sleep(1);
    return Retried([&] { return WriteShape(SHAPE_I2C_16_8, reg, value); });
}

int32_t CSensorIMX535::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    const auto lock = LockRegisters();
    return Retried([&] { return ReadShape(SHAPE_I2C_16_8, reg, value); });
}

// Passes of two reads 10 ms apart that must agree.
int32_t CSensorIMX535::ReadSensorRegisterChecked(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    for (int32_t pass = 0; pass < kPasses; ++pass) {
        int32_t first = 0;
        int32_t second = 0;
        const bool firstRead = ReadWhenIdle(reg, &first);
        Sleep(kPassPauseMs);
        // A failed first read skips the second. Values that differ, say 7 then 8, discard the
        // pass, and *value is written only on agreement. The lock is taken per read, not across
        // the pair.
        if (firstRead && ReadWhenIdle(reg, &second) && first == second) {
            *value = first;
            return 1;
        }
        Sleep(kPassPauseMs);
    }
    return 0;
}

// Status 0 within 100 polls 5 ms apart.
bool CSensorIMX535::WaitIdle()
{
    for (int32_t poll = 0; poll < 100; ++poll) {
        if (IsBridgeIdle())
            return true;
        Sleep(5);
    }
    return false;
}

bool CSensorIMX535::ReadWhenIdle(uint32_t reg, int32_t* value)
{
    return WaitIdle() && ReadSensorRegister(reg, value);
}

// ---- temperature -------------------------------------------------------------------------------

namespace {

constexpr uint32_t kTemperatureStart = 1942;
constexpr uint32_t kTemperatureValue = 1940;
constexpr uint32_t kConversionPauseMs = 10;
constexpr int32_t kConversionReads = 101;
constexpr uint32_t kConversionPollMs = 1;

}  // namespace

int32_t CSensorIMX535::GetTemperature(double* celsius)
{
    if (!celsius)
        return 0;
    WriteSensorRegister(kTemperatureStart, 1);
    Sleep(kConversionPauseMs);
    bool done = false;
    for (int32_t read = 0; read < kConversionReads && !done; ++read) {
        int32_t busy = 1;
        // A failed read uses up one of the 101 tries; busy starts at 1 so that nothing but a
        // successful read of 0 ends the wait.
        if (!ReadSensorRegister(kTemperatureStart, &busy))
            continue;
        done = busy == 0;
        Sleep(kConversionPollMs);
    }
    int32_t value = 0;
    if (!done || !ReadSensorRegister(kTemperatureValue, &value))
        return 0;
    return j5thermal::AnswerCelsius(j5thermal::Imx535Celsius(value), celsius);
}

int32_t CSensorIMX535::InitSensor()
{
    WriteSensorRegisterChecked(0x702, 8);
    SetBlackLevel(m_Geometry.m_BlackLevel.Default);
    ReadConversionGain(16, 31);
    // 0 means no mode register for this model: the read is skipped and m_SensorMode keeps its
    // value, as it does when the read fails.
    uint32_t modeRegister = 0;
    if (m_CameraModel >= 56 && m_CameraModel <= 59)
        modeRegister = 0x349;
    else if (m_CameraModel == 62 || m_CameraModel == 133)
        modeRegister = 0xA17;
    int32_t value = 0;
    if (modeRegister && ReadSensorRegister(modeRegister, &value))
        m_Geometry.m_SensorMode = (value & 0x80) ? 1 : 2;
    RunClosingSteps();
    return 1;
}

/*
 * Writes registers under the lock and logs each outcome, sends reads through the base class's
 * gated path, and needs no sensor writes of its own at bring-up.
 */
#include "drivers/j5/sensors/SensorIMX675.h"

CSensorIMX675::CSensorIMX675(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX675, controller, busAddress)
{
}

int32_t CSensorIMX675::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    if (!m_Controller)
        return 0;
    int32_t written = 0;
    {
        // The inner block releases the lock before the log call, so logging does not hold up other
        // register users.
        const auto lock = LockRegisters();
        written = WriteShape(SHAPE_I2C_16_8, reg, value);
    }
    WriteDebugLog("Sensor reg0x%X = 0x%X(%s)", reg, value, written ? "Succeed" : "Failed");
    return written;
}

int32_t CSensorIMX675::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    return ReadGated(reg, value);
}

int32_t CSensorIMX675::InitSensor()
{
    RunClosingSteps();
    return 1;
}

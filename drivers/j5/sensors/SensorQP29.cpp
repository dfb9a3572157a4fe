/*
 * InitSensor waits for the FPGA, reads the timing counts back from the sensor and derives the
 * exposure range from the frame count. A failed read keeps the value already held.
 */
#include "drivers/j5/sensors/SensorQP29.h"

CSensorQP29::CSensorQP29(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_QP29, controller, busAddress)
{
}

int32_t CSensorQP29::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    return ReadGated(reg, value);
}

int32_t CSensorQP29::InitSensor()
{
    if (m_Controller && !WaitFpgaIdle(0x91))
        return 0;
    int32_t high = 0;
    int32_t low = 0;
    // Both bytes are needed: 0x02 and 0x32 give 0x232 = 562.
    if (ReadSensorRegisterChecked(0x700, &high) && ReadSensorRegisterChecked(0x701, &low))
        m_LineLengthCode = ((high << 8) & 0x7FF) | low;
    int32_t shutter = 0;
    if (ReadSensorRegisterChecked(0x604, &shutter))
        m_ShutterLineCount = shutter & 0x7F;
    if (ReadSensorRegisterChecked(0x202, &high) && ReadSensorRegisterChecked(0x203, &low))
        m_FrameLineCount = ((high << 8) & 0x3FFF) | low;
    m_Geometry.m_ExposureTime.Max = m_FrameLineCount - 1;
    m_Geometry.m_ExposureTime.Min = 0;
    RunClosingSteps();
    return 1;
}

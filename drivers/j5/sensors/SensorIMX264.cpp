#include "drivers/j5/sensors/SensorIMX264.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX264::CSensorIMX264(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX264, controller, busAddress)
{
}

// Function 0: the frame length of a frame rate, with the line time of the
// readout mode.
int32_t CSensorIMX264::AccessBoardRegister(int32_t function, void* data)
{
    if (function != 0)
        return 0;
    return ApplyFrameRate(data, m_Geometry.m_RoiMode == 1 ? 0.29182724252491693 : 0.13235880398671096, 46);
}

int32_t CSensorIMX264::InitSensor()
{
    constexpr SONYWRITE kWrites[] = {{0x412, 8}, {0x454, 0xF0}, {0x455, 0}};
    return InitSonyBoardHead(*this, kWrites, [](CSensorBase& sensor, int32_t code) {
        sensor.m_CameraModel = code == 250 || code == 252 ? 59 : code == 264 ? 57 : 58;
    });
}

/*
 * Brings up the head through the shared Sony board sequence with three register writes, then picks
 * the camera model from the code read back from the sensor.
 */
#include "drivers/j5/sensors/SensorIMX250.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX250::CSensorIMX250(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX250, controller, busAddress)
{
}

int32_t CSensorIMX250::AccessBoardRegister(int32_t function, void* data)
{
    return PassWaitTime(function, data);
}

int32_t CSensorIMX250::InitSensor()
{
    constexpr SONYWRITE kWrites[] = {{0x412, 8}, {0x454, 0xF0}, {0x455, 0}};
    return InitSonyBoardHead(*this, kWrites, [](CSensorBase& sensor, int32_t code) {
        // Any code but 264 and 265 leaves m_CameraModel as it was.
        if (code == 264)
            sensor.m_CameraModel = 57;
        else if (code == 265)
            sensor.m_CameraModel = 58;
    });
}

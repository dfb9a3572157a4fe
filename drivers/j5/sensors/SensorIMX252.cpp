/*
 * Brings up the head through InitSonyBoardHead with two register writes and hands board functions
 * to PassWaitTime.
 */
#include "drivers/j5/sensors/SensorIMX252.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX252::CSensorIMX252(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX252, controller, busAddress)
{
}

int32_t CSensorIMX252::AccessBoardRegister(int32_t function, void* data)
{
    return PassWaitTime(function, data);
}

int32_t CSensorIMX252::InitSensor()
{
    constexpr SONYWRITE kWrites[] = {{0x412, 8}, {0x454, 0x50}};
    // With a null rule the model code is read but not acted on.
    return InitSonyBoardHead(*this, kWrites, nullptr);
}

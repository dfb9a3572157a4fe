/*
 * Brings up the head with two register writes through InitSonyBoardHead and turns a frame rate
 * into a frame length on request.
 */
#include "drivers/j5/sensors/SensorIMX265.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorIMX265::CSensorIMX265(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX265, controller, busAddress)
{
}

// Function 0: the frame length of a frame rate.
int32_t CSensorIMX265::AccessBoardRegister(int32_t function, void* data)
{
    // Functions other than 0 return 0 without touching data.
    return function == 0 ? ApplyFrameRateOfLine(data, 40) : 0;
}

int32_t CSensorIMX265::InitSensor()
{
    constexpr SONYWRITE kWrites[] = {{0x412, 8}, {0x454, 0x50}};
    return InitSonyBoardHead(*this, kWrites, nullptr);
}

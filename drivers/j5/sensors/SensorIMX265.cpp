#include "drivers/j5/sensors/SensorIMX265.h"

CSensorIMX265::CSensorIMX265(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX265, controller, busAddress)
{
}

// Function 0: the frame length of a frame rate.
int32_t CSensorIMX265::AccessBoardRegister(int32_t function, void* data)
{
    if (function != 0)
        return 0;
    const double lineTime = m_Geometry.m_LineLength * 3 / 2.2 / m_Geometry.m_PixelClockKHz;
    return ApplyFrameRate(data, lineTime, 40);
}

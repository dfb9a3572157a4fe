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
    if (!WaitSonyReadiness())
        return 0;
    WriteSensorRegisterChecked(0x412, 8);
    WriteSensorRegisterChecked(0x454, 0xF0);
    WriteSensorRegisterChecked(0x455, 0);
    const int32_t code = ReadSonyModelCode(*this);
    if (code == 264)
        m_CameraModel = 57;
    else if (code == 265)
        m_CameraModel = 58;
    RunClosingSteps();
    RunBoardVersionStep(309, false);
    return 1;
}

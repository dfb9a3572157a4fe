/*
 * Brings up the head with one checked write and the closing steps, plus a board version step when
 * a controller is attached.
 */
#include "drivers/j5/sensors/SensorIMX487.h"

CSensorIMX487::CSensorIMX487(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX487, controller, busAddress)
{
}

int32_t CSensorIMX487::InitSensor()
{
    WriteSensorRegisterChecked(0x702, 8);
    RunClosingSteps();
    if (m_Controller)
        RunBoardVersionStep(4, true);
    return 1;
}

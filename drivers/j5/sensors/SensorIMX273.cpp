/*
 * Brings up the head with a single checked write and the closing steps, without the model code
 * read of InitSonyBoardHead.
 */
#include "drivers/j5/sensors/SensorIMX273.h"

CSensorIMX273::CSensorIMX273(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX273, controller, busAddress)
{
}

int32_t CSensorIMX273::AccessBoardRegister(int32_t function, void* data)
{
    return PassWaitTime(function, data);
}

int32_t CSensorIMX273::InitSensor()
{
    // A head that does not become ready gets no write.
    if (!WaitSonyReadiness())
        return 0;
    WriteSensorRegisterChecked(0x404, 8);
    RunClosingSteps();
    return 1;
}

/*
 * Start-up hands this sensor to the head-settings programme and returns that programme's result.
 */
#include "drivers/j5/sensors/SensorYN59.h"

#include "drivers/j5/sensors/SensorInitProgrammes.h"

CSensorYN59::CSensorYN59(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_YN59, controller, busAddress)
{
}

int32_t CSensorYN59::InitSensor()
{
    return InitFromHeadSettings(*this);
}

#pragma once
// The colour CMOS sensor on I2C, each write waited for on the bridge.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX159 : public CSensorBase {
public:
    CSensorIMX159(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    ~CSensorIMX159() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;

    CRegisterShadow m_RegisterShadow;
    int32_t m_DriveMode = -1;
};

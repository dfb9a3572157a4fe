#pragma once
// The KAI CCD whose timing generator is written through vendor request 0xD0
// and read back from the last values written.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorNP48 : public CSensorBase {
public:
    CSensorNP48(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    CTimingShadow m_Shadow;
};

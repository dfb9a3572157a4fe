#pragma once
// The monochrome UV sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX487 : public CSensorBase {
public:
    CSensorIMX487(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;

    int32_t m_Work1 = 0;  // working members of the exposure, ROI and trigger operations
    int32_t m_Work2 = 0;
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t WriteTriggerTiming(int32_t withEnable) override;
};

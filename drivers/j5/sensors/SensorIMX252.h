#pragma once
// The colour CMOS sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX252 : public CSensorBase {
public:
    CSensorIMX252(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;

    int32_t m_TriggerVariant = 1;
    // ---- window (SensorSonyWindow.cpp) ----
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t WriteTriggerTiming(int32_t withEnable) override;
    int32_t SetExposureTimeUs(int32_t exposure) override;
    // ---- trigger (SensorSonyTrigger.cpp) ----
    int32_t SetExtTrigger(int32_t mode) override;
};

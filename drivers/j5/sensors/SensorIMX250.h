#pragma once
// The colour CMOS sensor on I2C, locked, 1 ms before each write.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX250 : public CSensorBase {
public:
    CSensorIMX250(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // ---- window (SensorSonyWindow.cpp) ----
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
};

#pragma once
// The colour CMOS sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX536 : public CSensorBase {
public:
    CSensorIMX536(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // ---- window and depth (SensorSonyWindow320.cpp) ----
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t SetBitDepth(int32_t selector) override;
    // The line length into 0x2D8/0x2D9 without a bracket, doubled at 16 bits;
    // the written value kept as the applied one when both bytes went.
    int32_t WriteLineLength(int32_t value);
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
};

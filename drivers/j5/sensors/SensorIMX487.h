#pragma once
// The monochrome UV sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX487 : public CSensorBase {
public:
    CSensorIMX487(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;

    int32_t m_Work1 = 0;  // working members of the exposure, ROI and trigger operations
    int32_t m_Work2 = 0;
    // ---- window and depth (SensorSonyWindow320.cpp) ----
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t SetBitDepth(int32_t selector) override;
    // The line length in sensor clocks of a ROI mode (0, 1 or 17) and depth;
    // 0 for another mode.
    static int32_t GetLineLengthForMode(int32_t mode, int32_t depth);
    // The shortest exposure in seconds at the window, depth and trigger mode.
    double ComputeExposureSecMin() const;
    int32_t m_ReadoutOffsetLines = 4;  // lines read before the exposure ends in trigger mode
    int32_t ReadoutOffsetLines() const override { return m_ReadoutOffsetLines; }
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t WriteTriggerTiming(int32_t withEnable) override;
    // ---- trigger (SensorSonyTrigger.cpp) ----
    int32_t SetExtTrigger(int32_t mode) override;
};

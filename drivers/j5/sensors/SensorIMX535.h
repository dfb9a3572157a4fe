#pragma once
// The colour CMOS sensor on I2C, locked, every transfer retried.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX535 : public CSensorBase {
public:
    CSensorIMX535(CControllerBase* controller, uint8_t busAddress);
    // A conversion started in register 1942, awaited there (up to 101
    // reads), then the result in register 1940.
    int32_t GetTemperature(double* celsius) override;
    int32_t InitSensor() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
    int32_t ReadSensorRegisterChecked(uint32_t reg, int32_t* value) override;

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
    // FPGA 89 = 4, 132, 4, 10 ms apart; the last write's result. Not offered.
    int32_t GenerateTriggerSignal() override;
    // 2 for the monochrome array (the head's binning level), else 0.
    int32_t GetSensorModeCode() override;
private:
    bool WaitIdle();
    bool ReadWhenIdle(uint32_t reg, int32_t* value);
};

#pragma once
// The monochrome CMOS sensor on I2C, locked, 1 ms before each write.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorGLUX9701 : public CSensorBase {
public:
    CSensorGLUX9701(CControllerBase* controller, uint8_t busAddress);
    // Sensor registers 392 (low) and 393 (high), both read checked.
    int32_t GetTemperature(double* celsius) override;
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Rows y to y + height (at least 8) counted from the bottom; the full width.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // Sets bit 1 of FPGA register 164.
    int32_t RestartSensor() override;
    // Head registers 5-8 (28 bits, low byte first); 0 when a read fails.
    int32_t ReadFramePeriod();
    // Head registers 9 (low) and 10; 0 when a read fails.
    int32_t ReadLinePeriod();
    // FPGA registers 80-83, low byte first, four bits in 83.
    void WriteFpgaFrameLength(int32_t period);
    // FPGA registers 84 (low) and 85.
    void WriteFpgaLineLength(int32_t length);
    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone: clamped to the frame period range into sensor
    // registers 5-8, and unclamped into the FPGA's copy when asked.
    int32_t WriteFrameLength(uint32_t frame, bool withFpgaCopy = true);
    int32_t WriteTriggerTiming(int32_t withEnable) override;
    int32_t GetExposureSec(double* seconds) override;
    int32_t GetShortExposureMode(int32_t* mode) override;
    int32_t SetShortExposureMode(int32_t on) override;
    // ---- trigger and modes (SensorHeadModes.cpp) ----
    int32_t SetExtTrigger(int32_t mode) override;
    // Sensor registers 0x4E/0x52: 0xFF/0x06 is mode 0, 0x06/0xFF mode 1.
    int32_t GetHdrMode() override;
    int32_t SetHdrMode(int32_t mode) override;
};

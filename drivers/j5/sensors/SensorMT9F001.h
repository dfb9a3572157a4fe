#pragma once
// The colour CMOS sensor on I2C with 16-bit registers and values.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorMT9F001 : public CSensorBase {
public:
    CSensorMT9F001(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Modes 0-2 (full, half, quarter read-out); the window, lengths and read mode.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;

    int32_t m_ReadMode = 0x41;  // shadow of register 0x3040
};

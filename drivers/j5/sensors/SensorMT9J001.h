#pragma once
// The colour CMOS sensor on I2C with 16-bit registers and values, or through
// vendor requests 0x3E/0x3F while the timestamped capture runs.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorMT9J001 : public CSensorBase {
public:
    CSensorMT9J001(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Modes 0-2 (full, half, quarter read-out); the window, lengths and read mode.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    int32_t m_ReadMode = 0x241;  // shadow of register 0x3040
    // ---- trigger and modes (SensorHeadModes.cpp) ----
    // Bit 1 of 0x301A set.
    int32_t SoftReset() override;
};

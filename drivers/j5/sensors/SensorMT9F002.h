#pragma once
// The colour CMOS sensor on I2C with 16-bit registers and values; registers
// with bit 15 set are read from the auxiliary device.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorMT9F002 : public CSensorBase {
public:
    CSensorMT9F002(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Modes 0-2 (full, half, quarter read-out); registers that already hold their value are not written again.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // Without a controller 0; with `verify`, a register that reads back
    // the value is not written (1).
    int32_t WriteSensorRegisterIfChanged(uint32_t reg, uint32_t value, bool verify);
    int32_t WriteAuxRegisterIfChanged(uint8_t reg, uint8_t value, bool verify);
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;

    int32_t m_ReadMode = 0x41;  // shadow of register 0x3040
    // ---- trigger and modes (SensorHeadModes.cpp) ----
    void SendControllerCommand() override;
    void RestartStream() override;
};

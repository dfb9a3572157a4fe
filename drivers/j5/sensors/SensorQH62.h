#pragma once
// The colour line sensor commanded by 4-byte frames in FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorQH62 : public CSensorBase {
public:
    CSensorQH62(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;    // x, width multiples of 6, y, height even; sizes, slots and window.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;

    // A 24-bit value to a head register through the FPGA mailbox; skipped
    // when the mailbox already holds it. 1.
    int32_t WriteSerialRegister(uint32_t reg, uint32_t value);
    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // ---- trigger and modes (SensorHeadModes.cpp) ----
    int32_t SetExtTrigger(int32_t mode) override;
    int32_t GenerateTriggerSignal() override;
    // The head's calibration run on its full window.
    void ReadFpgaRegisterBank() override;
};

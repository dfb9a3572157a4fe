#pragma once
// The colour line sensor commanded by 8-byte frames in FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorNP62 : public CSensorBase {
public:
    CSensorNP62(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    // Command number in FPGA 32, the 56-bit argument in 33-39 (most
    // significant byte first), count 7 in 49, then a strobe on bit 0 of 48;
    // 1.
    int32_t SendBoardCommand(uint8_t command, uint64_t argument);
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // Gain indexes 0-3 as five board commands; nothing is recorded.
    int32_t SetGlobalGain(int32_t index) override;    // x, width multiples of 12, y, height even; sizes, sixteen slots, window.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;

    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
private:
    int32_t ApplyPreset(int32_t preset);
};

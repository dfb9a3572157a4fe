#pragma once
// The colour head with no register path of its own.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorKP76 : public CSensorBase {
public:
    CSensorKP76(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    // All four multiples of 4; sizes and ten slots.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;

    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The head's long-exposure count (FPGA 98-101).
    void WriteLongExposureCount(uint32_t count);
private:
    // One entry into the calibration table that `strobe` selects.
    void LoadCalibrationEntry(uint8_t index, uint8_t first, uint8_t second, uint8_t strobe);
};

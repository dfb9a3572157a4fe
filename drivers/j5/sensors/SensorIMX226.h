#pragma once
// The colour CMOS sensor on I2C, locked.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX226 : public CSensorBase {
public:
    CSensorIMX226(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    // Modes 0, 1 and 17 (half size); the FPGA window, then the sensor's read-out.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t WriteSensorRegisterChecked(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegisterChecked(uint32_t reg, int32_t* value) override;
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
};

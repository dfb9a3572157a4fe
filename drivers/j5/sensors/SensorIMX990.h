#pragma once
// The monochrome SWIR sensor on I2C, locked, checked writes bracketed by FPGA
// 159.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX990 : public CSensorBase {
public:
    CSensorIMX990(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    void SetCameraModel(uint32_t model) override;
    int32_t CheckColorModeB() override;

    // Cooler and temperature.
    int32_t IsPeltierAvailable() override;
    int32_t GetPeltier() override;
    int32_t SetPeltier(int32_t on) override;
    int32_t GetTemperature(double* celsius) override;
    int32_t IsDefectPixelCorrectionAvailable() override;

    int32_t m_Work1 = 0;  // working members of the exposure, ROI and trigger operations
    int32_t m_Work2 = 0;
    // ---- window (SensorSonyWindowSwir.cpp) ----
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t m_RoiChanged = 0;  // a new window or mode since the trigger path was programmed
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t WriteTriggerTiming(int32_t withEnable) override;
    int32_t m_FrameTimeMs = 0;  // the frame just programmed
    // ---- trigger (SensorSonyTrigger.cpp) ----
    int32_t SetExtTrigger(int32_t mode) override;
    // Boards from version 5 on.
    int32_t IsSoftTriggerAvailable() override;
    // The one-shot command of FPGA register 24 (bit 0), on boards after
    // version 293 without defect correction whose FPGA 23 has bit 0 clear.
    int32_t IsReg24CommandAvailable() override;
    int32_t IssueReg24Command() override;
};

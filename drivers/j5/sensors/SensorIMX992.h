#pragma once
// The monochrome SWIR sensor on I2C, locked, checked paths bracketed by FPGA
// 159.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorIMX992 : public CSensorBase {
public:
    CSensorIMX992(CControllerBase* controller, uint8_t busAddress);
    int32_t InitSensor() override;
    void SetCameraModel(uint32_t model) override;

    // Cooler and temperature.
    int32_t IsPeltierAvailable() override;
    int32_t GetPeltier() override;
    int32_t SetPeltier(int32_t on) override;
    int32_t SetPeltierAuxBit(int32_t on) override;
    int32_t GetTemperature(double* celsius) override;
    int32_t IsDefectPixelCorrectionAvailable() override;

    int32_t m_Work1 = 0;  // working members of the exposure, ROI and trigger operations
    int32_t m_Work2 = 0;
    // ---- window and depth (SensorSonyWindowSwir.cpp) ----
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    int32_t SetBitDepth(int32_t selector) override;
    int32_t m_RoiChanged = 0;    // a new window or mode since the trigger path was programmed
    int32_t m_RoiBitDepth = -1;  // the depth of the last window, -1 before the first
    // ---- exposure (SensorSonyExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // The frame length alone, in the order of a frame that fits the exposure.
    int32_t WriteFrameLength(uint32_t frame);
    int32_t m_FrameTimeMs = 0;  // the frame just programmed
    // ---- trigger (SensorSonyTrigger.cpp) ----
    int32_t SetExtTrigger(int32_t mode) override;
    int32_t WriteTriggerTiming(int32_t withEnable) override;
    // HDR is on while bit 0 of sensor register 0x710 is clear.
    int32_t GetHdrMode() override;
    int32_t SetHdrMode(int32_t mode) override;
    // FPGA 89 = 4, 132, 4, 1 ms apart; the last write's result.
    int32_t PulseTriggerRegister();
};

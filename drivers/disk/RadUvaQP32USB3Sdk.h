#pragma once
// The QP32 disk-interface camera (kind 35, CMOS, 3488 x 2616): window and
// binning, mirrors, pixel clock, exposure and gains through its sensor's
// registers in the 8-bit pair form of the base. It streams with the base.
#include "drivers/disk/RadUvaUSB3CMOSLib.h"

class CRadUvaQP32USB3Sdk : public CRadUvaUSB3CMOSLib {
public:
    CRadUvaQP32USB3Sdk();
    ~CRadUvaQP32USB3Sdk() override;

    // 0 done; 1 refused (outside the sensor, mode above 20), nothing written;
    // 20 capture not paused.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Bit 14 (horizontal) or 15 (vertical) of the read mode 0x3040; 0, or 20.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    // Bits 0 and 1 of the pair at 0x0100; the last known state when the
    // camera cannot be read.
    int32_t GetMirrorH() override;
    int32_t GetMirrorV() override;
    // 0x0304 = 4 (fast) or 2; the write's result (1 or 0), or 20.
    int32_t SetPixelClockMode(int32_t mode) override;
    // 0 for 2 in 0x0304, else 1; the read's result.
    int32_t GetPixelClockMode(int32_t* mode) override;

    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;

    // Setters: the write's result (1 or 0, 0 when capture was not paused).
    // Getters read the camera and answer 0 when they cannot.
    int32_t SetExposureTime(uint32_t lines) override;
    uint32_t GetExposureTime() override;
    int32_t SetGlobalGain(uint32_t gain) override;
    uint32_t GetGlobalGain() override;
    int32_t SetColorGain(uint16_t address, uint32_t gain) override;
    uint32_t GetColorGain(uint16_t address) override;

private:
    int32_t SetMirror(uint16_t bit, int32_t on, int32_t& state);
    int32_t GetMirror(uint16_t bit, int32_t& state);
    // A register read under the pause guard, masked; 0 when it fails.
    uint32_t ReadPaused(uint16_t address, uint16_t mask);
    int32_t WritePaused(uint16_t address, uint16_t value);
    int32_t WriteGain(uint16_t address, uint32_t gain);
};

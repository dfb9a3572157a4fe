#pragma once
// The defaults a sensor's initialisation applies at its end, per class, as
// data: the setters in the order the class calls them, each result ignored.
#include "drivers/j5/sensors/SensorCatalogue.h"

#include <cstdint>
#include <span>

enum class CLOSINGOP : uint8_t {
    Gain,          // SetGlobalGain(default gain)
    Exposure,      // SetExposureTime(default exposure)
    ExposureUs,    // SetExposureTimeUs(current time-unit exposure)
    ExposureSec,   // SetExposureSec(default seconds)
    BlackLevel,    // SetBlackLevel(default black level)
    MirrorH,       // SetMirrorH(default)
    MirrorV,       // SetMirrorV(default)
    FreeRun,       // SetExtTrigger(0)
    BitDepth,      // SetBitDepth(0)
    Roi,           // SetROI, the rectangle as `area` says
    Write,         // WriteSensorRegister(reg, value)
    Fpga,          // the FPGA register `reg` := `value` (with a controller)
};

enum class CLOSINGAREA : uint8_t {
    Given,      // x, width, y, height, mode as written
    Effective,  // the effective area
    Maximum,    // 0, max width, 0, max height
    EffectiveSize,  // 0, effective width, 0, effective height
};

// The ROI mode of a row: its own, or the sensor's default ROI mode.
constexpr int32_t CLOSING_DEFAULT_MODE = -1;

struct CLOSINGSTEP {
    CLOSINGOP op;
    CLOSINGAREA area = CLOSINGAREA::Given;
    int32_t x = 0;
    int32_t width = 0;
    int32_t y = 0;
    int32_t height = 0;
    int32_t mode = 0;
};

// The closing steps of a class (empty when it has none).
std::span<const CLOSINGSTEP> SensorClosingSteps(SENSORCLASS sensorClass);

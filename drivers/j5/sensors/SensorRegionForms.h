#pragma once
// How each of the 46 sensor classes takes a window and an output depth, as
// data: CSensorBase runs the shared forms, the classes with a window
// programme of their own override SetROI.
#include "drivers/j5/sensors/SensorCatalogue.h"

#include <cstdint>

enum class ROIFORM : uint8_t {
    Answer,     // the class's constant answer (or 0), nothing stored
    AsPassed,   // all five values stored as passed, no check
    Rounded,    // x, width up to 4, y, height up to 2, inside the array; mode kept
    LineScan,   // as Rounded, then the line count into 0x40/0x41
    LineCount,  // inside the array as passed, the line count into 0x40/0x41
    Rh24,       // as Rounded, then 0x04-0x07
    Imx675,     // mode 0 aligned; x, width, height up to 4, y up to 2; exposure again
    Own,        // the class's own programme
};

enum class ROIREPORT : uint8_t {
    None,       // GetROI answers 0
    Stored,     // the stored window and mode
    StoredMode0,// the stored window with mode 0 (the frame-memory heads)
};

enum class DEPTHFORM : uint8_t {
    Answer,          // the class's constant answer (or 0)
    Reapply,         // depth stored, SetROI(stored), 1
    ReapplyResult,   // depth stored, the answer of SetROI(stored)
    ReapplyExposure, // depth stored, SetROI(stored), SetExposureTime(current), 1
    Imx226,          // 0x214/0x215 and the line length, then as Reapply
    Rh24,            // bit 0 of 0x21C, 0x21A/0x21B and the line length; depth not stored
    Kp76,            // FPGA 110; depth stored when written
    Np62,            // FPGA 56; depth not stored
};

struct SENSORREGIONFORM {
    ROIFORM Roi;
    ROIREPORT Report;
    DEPTHFORM Depth;
};

extern const SENSORREGIONFORM g_SensorRegionForms[SENSOR_CLASS_COUNT];

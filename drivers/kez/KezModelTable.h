#pragma once
// The KEZ-board CMOS models as data: names, full frame, the region modes
// each takes, its 8/16-bit selection, the ranges the access layer answers,
// and for the sensors with 16-bit addresses the window programme's numbers.
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include <cstdint>

// A set of region modes 0 to 31, one bit each.
constexpr uint32_t KezModes(int32_t first, int32_t last)
{
    uint32_t bits = 0;
    for (int32_t mode = first; mode <= last; ++mode)
        bits |= 1u << mode;
    return bits;
}
constexpr uint32_t kKezModesCmos8 = KezModes(0, 3) | KezModes(17, 18);
constexpr uint32_t kKezModesCmos16 = KezModes(0, 20);

struct KEZRANGE {
    uint32_t min, max, def;
};

// The window programme of a sensor with 16-bit addresses.
struct KEZWINDOW16 {
    bool binningOnlyModes012;  // modes 3-20 keep the read-mode register (else 17 and 18 bin too)
    bool halfRoundsUp;         // binned output size (w + f - 1) / f (else w / f + f - 1 rounded down to f)
    int32_t xOffset, yOffset;
    int32_t alignStart;        // start rounded down to this (1: unchanged)
    int32_t endPastSize;       // end = start + size + this
    int32_t lineAdd, lineMin, lineMinBinned, lineScale;  // line length = scale x max(w' + add, min)
    bool lineFloorModes012;    // the minimum holds for modes 0-2 only
    int32_t frameAdd;          // frame length = h' + this
    uint16_t r3010, r3014, r3010Binned, r3014Binned;  // binned: modes 17 and 18
    bool writes3018;
    uint8_t closing;           // 0x301A, 0x3044 and 0x104 at the end: KEZWINDOWEND
};

enum KEZWINDOWEND : uint8_t {
    KEZEND_QP32 = 0,  // 0x3044 |= 4, 0x301A |= 2, 0x104 = 0
    KEZEND_RK64,      // 0x301A |= 2, 0x104 = 0
    KEZEND_QH28,      // 0x301A = 0x10DE, 0x104 left at 1
};

struct KEZMODEL {
    int32_t kind;
    const char* model;           // names its camera data files
    const char* deviceBaseName;
    int32_t fullWidth, fullHeight;
    uint32_t modes;              // KezModes
    KEZDEPTH depth;
    KEZRANGE exposure, gain, colorGain;
    const KEZWINDOW16* window16;  // null for 8-bit sensors
};

// The row of a kind of 75-84; null for others.
const KEZMODEL* FindKezModel(int32_t kind);
// The row of a kind known to be in the table.
const KEZMODEL& KezModel(int32_t kind);
bool KezModeAccepted(const KEZMODEL& model, int32_t mode);
// The region checks every KEZ model makes before anything is sent.
bool KezWindowAccepted(const KEZMODEL& model, int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);

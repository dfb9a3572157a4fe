#pragma once
// Types shared by every measurement object: the point in image pixels, the
// kind codes, the length units, and the label font that styles start with.
#include "platform/WinTypes.h"

#include <cstdint>

// A point in image pixel coordinates (x to the right, y downward).
struct DPOINT {
    double x;
    double y;
};
static_assert(sizeof(DPOINT) == 16);

// The kind of a measurement object; the class of each kind in brackets.
using MEASUREKIND = int32_t;
enum : MEASUREKIND {
    MK_LINE = 0,          // CLengthLine
    MK_CIRCLE = 1,        // CLengthCircle
    MK_VERTICAL = 2,      // CLengthVertical
    MK_CONTLINE = 3,      // CLengthCONTLine
    MK_TWOCIRCLE = 4,     // CLengthTwoCircle
    MK_AREALINE = 5,      // CAreaLine
    MK_AREACIRCLE = 6,    // CLengthCircle
    MK_AREARECT = 7,      // CAreaRect
    MK_AREARHOMBUS = 8,   // CAreaRhombus
    MK_ANGLETRIGONE = 9,  // CAngleTrigone
    MK_ANGLETWOLINE = 10, // CAngleTwoLine
    MK_CROSSLINE = 11,    // CDrawCrossLine
    MK_SCALE = 12,        // CDrawScale
    MK_TEXT = 13,         // CDrawText
    MK_COUNTPOINTS = 14,  // CCountPoints
};

// Length unit of values.
using MEASUREUNIT = int32_t;
enum : MEASUREUNIT {
    MU_MICROMETRE = 0,
    MU_MILLIMETRE = 1,
    MU_CENTIMETRE = 2,
    MU_METRE = 3,
};

// Character set of the default label font (Shift-JIS).
constexpr uint8_t SHIFTJIS_CHARSET = 128;

// The label font of new styles and calibrations: height 16, character set
// 128, face "MS UI Gothic", every other field 0.
LOGFONTW DefaultLabelFont();

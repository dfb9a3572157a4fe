#pragma once
// The rules behind the image window's mouse input that need no window: the
// sizing arrow along a direction, the usage hint of the status bar, the
// sample shift of a sensor depth, and which handle of a calibration, a
// target or a profile line a point grabs. Coordinates are image pixels.
#include "measure/MeasureTypes.h"
#include "measure/ScaleParam.h"
#include "platform/WinTypes.h"

#include <cstdint>

// The sizing arrows a direction can show.
enum class SIZEARROW : int32_t {
    None,  // keep the cursor as it is
    NESW,  // from lower left to upper right
    NS,
    NWSE,
    WE,
};

// The arrow of an angle in degrees as the direction rule measures it
// (counter-clockwise with y pointing up, 0 to 360): [23, 68) and [203, 248)
// NESW, [68, 113) and [248, 293) NS, [113, 158) and [293, 338) NWSE, the
// rest WE.
SIZEARROW ArrowForAngle(double degrees);
// The arrow along the direction from one point to another: None when they
// share their x or their y; else the arrow of the direction's angle.
SIZEARROW DirectionArrow(DPOINT from, DPOINT to);

// The two string ids of the status bar's usage hint (0 for none): the left
// button's text and the right button's.
struct HINTIDS {
    uint32_t Left;
    uint32_t Right;
};
// state is the editing state (0 to 3), kind the kind of the object being
// placed, scrollBar whether the window shows a scroll bar.
HINTIDS HintIds(int32_t state, bool scrollBar, int32_t zoomPercent, bool chainHasObjects, MEASUREKIND kind);

// How far a 16-bit sample of a sensor of that depth is shifted right for
// the pixel readout of a live camera: 10 by 6, 12 by 4, 13 by 3, 14 by 2,
// other depths not at all.
int32_t ReadoutShift(int32_t sensorDepth);

// Whether q lies in the 20 x 20 box centred on centre (half-open, as the
// hit boxes of the measurement objects).
bool InHandleBox(POINT centre, POINT q);

// The handle of a calibration under q, or -1: with the reference cross
// shown, the boxes of its centre (0) and its left, right, top and bottom arm
// ends (1 to 4), the last one containing q winning; else, with the scale bar
// shown, its bar (10), when the grab offset is written to grab.
int32_t CalibrationHandleAt(const SCALEPARAM& scale, bool showCross, bool showBar, POINT q, POINT* grab);
// Minimum reach of a reference arm dragged by hand, image pixels.
constexpr int32_t MIN_REFERENCE_ARM = 20;
// A calibration handle dragged to q: 0 moves the cross, 1 to 4 set an arm
// (raised to MIN_REFERENCE_ARM), 10 moves the bar by its grab offset.
void DragCalibrationHandle(SCALEPARAM& scale, int32_t handle, POINT q);

// What a point grabs of a profile line from (x0, y0) to (x1, y1): 0 the
// start or 1 the end within 10 pixels, 2 the whole line when the foot of the
// perpendicular lies within 10 pixels and inside the line's bounding box, -1
// nothing.
int32_t ProfileGrabAt(POINT start, POINT end, POINT q);

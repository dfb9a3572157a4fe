#pragma once
// The navigator's geometry: the image fitted into the navigator area, the
// visible part of the source window as a frame in it, and the frame dragged.
// Pure arithmetic.
#include "platform/WinTypes.h"

#include <cstdint>

// The largest rectangle of the image's aspect (width x height) centred in r;
// an image without pixels takes r's own size.
RECT FitRectToImage(const RECT& r, int32_t width, int32_t height);

// The view rectangle (image pixels) scaled into display; relative to inner
// when relative is set, else to display. Empty when the image has no pixels.
RECT NavigatorFrameRect(const RECT& view, const RECT& display, const RECT& inner, int32_t width, int32_t height,
                        bool relative);

// The inner rectangle of navigator frame 3040 (panel coordinates) below its
// header of headerHeight, inside the frame's border of `border` pixels on
// its left, right and bottom (the header covers its top).
RECT NavigatorInnerRect(const RECT& frame, int32_t headerHeight, int32_t border = 1);

// The view moved by a cursor step (dx, dy panel pixels) over an inner area of
// innerWidth x innerHeight showing an image of width x height, then kept
// inside the image. Unchanged while any of those sizes is 0.
RECT DragNavigatorView(const RECT& view, int32_t dx, int32_t dy, int32_t innerWidth, int32_t innerHeight,
                       int32_t width, int32_t height);

#pragma once
// The geometry of an image window: zoom factor, picture size, scroll offsets
// and scroll-bar values, the transform between window points and image
// pixels, the visible area of the image and the frame-size check. Pure
// functions of their arguments: no widgets, no application state.
//
// Offsets are in image pixels and never positive: the image column at the
// picture's left edge is minus the horizontal offset. A zoom percent of 0
// means Fit.
#include "platform/WinTypes.h"

#include <cstdint>

constexpr int32_t ZOOM_FIT = 0;
constexpr int32_t ZOOM_MAX_PERCENT = 1600;
constexpr int32_t ZOOM_DEFAULT_PERCENT = 100;

// What the display thread needs to draw: the UI thread publishes it as one
// record at every change.
struct VIEWSTATE {
    int32_t ZoomPercent;  // 0 = Fit
    double Zoom;          // factor z
    double ScrollX;
    double ScrollY;
    RECT Picture;         // the picture control in the window's client coordinates
    double Ratio = 1.0;   // the screen's device pixels per window unit
};

// The zoom percent to use: a stored value below 0 or above 1600 (a hand-
// edited settings file) counts as 100.
int32_t UsableZoomPercent(int32_t stored);

// z: percent / 100, or in Fit the picture width over the image width; 1 in
// Fit when either width is not positive.
double ZoomFactor(int32_t percent, int32_t pictureWidth, int32_t imageWidth);

// The picture size for a client area of cw x ch and an image of w x h. Fit
// keeps the image's aspect (the whole client when the image has no pixels);
// a zoom takes min(size x z, client) rounded down to a multiple of (int)z.
SIZE PictureSize(int32_t percent, int32_t clientWidth, int32_t clientHeight, int32_t imageWidth,
                 int32_t imageHeight);

// A device pixel ratio to draw at: one that is not above 0 (or not a
// number) counts as 1.
double UsableRatio(double ratio);
// An extent of window units in the screen's device pixels at ratio, rounded
// up so that they cover it.
int32_t DeviceExtent(int32_t units, double ratio);
// The picture of a view in window units, each side at least 1.
SIZE PictureUnits(const VIEWSTATE& view);
// The picture of a view in device pixels: each side at least 1 window unit.
SIZE DevicePictureSize(const VIEWSTATE& view);

// One offset clamped to [picture / z - image, 0].
double ClampOffset(double offset, int32_t pictureExtent, double zoom, int32_t imageExtent);

// One scroll bar: shown when the zoomed image is larger than the picture;
// range 0 to Total, page Page, position Position in [0, Total - Page].
struct SCROLLBARSTATE {
    bool Shown;
    int32_t Total;
    int32_t Page;
    int32_t Position;
};
SCROLLBARSTATE ScrollBarFor(int32_t pictureExtent, double zoom, int32_t imageExtent, double offset);

// The bars a picture at percent needs in a window of width x height whose
// bars are barExtent thick: a bar needed one way takes room from the other
// way. None in Fit.
struct SCROLLBARNEED {
    bool Horizontal;
    bool Vertical;
};
SCROLLBARNEED ScrollBarsNeeded(int32_t percent, int32_t width, int32_t height, int32_t barExtent, int32_t imageWidth,
                               int32_t imageHeight);

// Scroll-bar request codes, as the system names them.
enum : int32_t {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
constexpr int32_t SCROLL_LINE_STEP = 16;
constexpr int32_t SCROLL_PAGE_STEP = 32;
constexpr int32_t SCROLL_WHEEL_STEP = 50;

// The bar position after a request, within [0, limit] (limit = Total -
// Page). The thumb position is taken whole: zoomed images pass 65,535.
int32_t ScrollPositionFor(int32_t code, int32_t position, int32_t thumb, int32_t limit);
// The position after a wheel turn: 50 up for a positive delta, 50 down for a
// negative one, unchanged without vertical delta.
int32_t WheelPositionFor(int32_t position, int32_t delta, int32_t limit);
// The offset that shows bar position `position`: -(int)(position / z).
double OffsetForPosition(int32_t position, double zoom);

// Window point to image pixel through the picture rectangle. Returns 0 with
// (0, 0) when the transform has no scale (Fit with an empty picture or image).
int32_t PointToImageD(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, POINT point, double* x,
                      double* y);
// The same truncated toward zero.
int32_t PointToImage(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, POINT point, int32_t* x,
                     int32_t* y);
// Image pixel to window point, the painters' inverse. Returns 0 when there
// is nothing to draw on (Fit with an empty picture or image).
int32_t ImageToWindow(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, double x, double y,
                      double* wx, double* wy);

// The area of the image visible in a client area of cw x ch, in image pixels.
RECT VisibleImageRect(const VIEWSTATE& view, int32_t clientWidth, int32_t clientHeight, int32_t imageWidth,
                      int32_t imageHeight);

// Whether a ring slot's image no longer matches what the camera delivers.
struct FRAMESIZEINPUT {
    int32_t Kind;
    int32_t SubSample;
    int32_t SlotWidth;
    int32_t SlotHeight;
    int32_t DefaultWidth;
    int32_t DefaultHeight;
    int32_t SupportsRoi;
    int32_t BinningScaled;
    int32_t NeedSoftwareSubsample;
};
int32_t FrameSizeMismatch(const FRAMESIZEINPUT& in);

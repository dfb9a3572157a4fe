#pragma once
// Where the main window puts its children: the status bar at the bottom, the
// control panel at a side, the thumbnail strip at the top or the bottom and
// the image windows in the rest, with the divider between two image windows.
// Pure arithmetic on the client size, the screen resolution and the design
// options, so that it can be checked without a screen.
#include "platform/WinTypes.h"

#include <cstdint>

// Design sizes at 96 DPI.
constexpr int32_t LAYOUT_PANEL_WIDTH = 200;   // control panel width
constexpr int32_t LAYOUT_PANEL_INDENT = 210;  // image area beside the panel
constexpr int32_t LAYOUT_STRIP_HEIGHT = 130;  // thumbnail strip height
constexpr int32_t LAYOUT_STRIP_INDENT = 140;  // image area beside the strip
constexpr int32_t LAYOUT_DIVIDER_GAP = 5;     // either side of the divider, not scaled

struct LAYOUTINPUT {
    int32_t ClientWidth;
    int32_t ClientHeight;
    int32_t StatusHeight;  // the status bar's own height
    int32_t DpiX;
    int32_t DpiY;
    int32_t MenuLR;      // "MenuLR": panel on the left
    int32_t TNTB;        // "TNTB": strip at the top
    int32_t TNPriority;  // "TNPriority": strip over the full width
    int32_t Flg;         // "Flg": 1 divider vertical (side by side), 0 horizontal
    int32_t SplitPos;    // "SplitPos": divider offset from the middle
    int32_t ShowMenu;
    int32_t ShowThumbnail;
    int32_t TwoCameraMode;
};

// Rectangles are left, top, right, bottom in client coordinates; no width or
// height is negative.
struct MAINLAYOUT {
    RECT StatusBar;
    RECT Panel;  // meaningful when ShowPanel
    RECT Strip;  // meaningful when ShowStrip
    RECT ImageArea;
    RECT Image[2];  // Image[1] meaningful in two-camera mode
    bool ShowPanel;
    bool ShowStrip;
};

// The design size scaled to the screen: MulDiv(size, dpi, 96).
int32_t ScaleDpi(int32_t size, int32_t dpi);

MAINLAYOUT ComputeLayout(const LAYOUTINPUT& in);

// The image area alone (the rectangle both image windows share).
RECT ComputeImageArea(const LAYOUTINPUT& in);

// The divider offset that the layout uses: the stored one, limited so that
// neither image window gets a negative size along the divider's axis of the
// given extent (the image area's width or height).
int32_t ClampSplitPos(int32_t splitPos, int32_t extent);

// The divider drag: the rectangle from image window 1's top-left corner to
// image window 2's bottom-right corner, where a press starts a drag.
RECT DividerDragRect(const MAINLAYOUT& layout);

bool PointInRect(const RECT& r, POINT p);

struct DIVIDERSTATE {
    int32_t Flg;
    int32_t SplitPos;
};

// Moves the divider to the cursor. A move farther sideways than up or down
// makes the divider vertical, a move farther up or down horizontal; an equal
// move keeps the orientation. The divider gap is centred on the cursor.
DIVIDERSTATE MoveDivider(const RECT& imageArea, POINT cursor, POINT previous, int32_t flg);

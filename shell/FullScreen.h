#pragma once
// The geometry of the main window's full-screen mode: the window covers one
// monitor; its children are laid out in a frame that starts at the screen's
// top edge (nothing of the picture lies above the screen, out of reach) and
// ends with the status bar just below the screen's bottom edge, and the
// frame's bottom moves up by the status bar's height while the cursor rests
// on the bottom edge, so that the status bar slides into view.
#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

// The monitor for full screen: the first that holds the cursor, else the one
// nearest to it (a monitor added after start-up is not in the list); -1 for
// an empty list.
int PickFullScreenMonitor(const std::vector<RECT>& monitors, POINT cursor);

// The layout frame on a monitor (or a window covering it): from the monitor's
// top-left corner, as wide as the monitor and as high as the monitor plus
// statusHeight.
RECT FullScreenFrame(const RECT& monitor, int32_t statusHeight);

// The strip along the monitor's bottom edge where the status bar slides in.
RECT SlideHotZone(const RECT& monitor, int32_t height);

enum SLIDEACTION { SLIDE_NONE, SLIDE_SHOW, SLIDE_HIDE };

// What the 100 ms timer does: show the status bar when the cursor entered the
// hot zone, hide it again when the cursor left.
SLIDEACTION SlideAction(const RECT& hotZone, POINT cursor, bool slid);

#pragma once
// The main window's placement in section "Window" of the settings file:
// written when the window is destroyed, read when it is first shown. The
// rectangle is the window's normal (not maximised) rectangle in screen
// coordinates, right and bottom exclusive.
#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

struct WINDOWSECTION {
    int32_t Max;  // "Window_Max"
    RECT Rect;    // "Window_Left", "Window_Top", "Window_Right", "Window_Bottom"
};

// A stored rectangle as the window uses it: one that lies on no monitor is
// moved onto the primary monitor (its size kept as far as the monitor
// allows); one without area, or whose size does not fit an int32, takes the
// current size. Any int32 edges are taken without overflow.
RECT PlaceOnScreen(const RECT& stored, const RECT& current, const std::vector<RECT>& monitors, const RECT& primary);

// Reads section "Window" of the settings file, each edge defaulting to the
// current one but the right edge, which defaults to the current right edge
// plus 1; "Window_Max" defaults to 0.
WINDOWSECTION ReadWindowSection(const char16_t* iniPath, const RECT& current);
// Writes "Window_Max", "Window_Left", "Window_Right", "Window_Top" and
// "Window_Bottom" in this order. False when the file could not be written.
bool WriteWindowSection(const char16_t* iniPath, const WINDOWSECTION& section);

#pragma once
// Which image windows a command of the main window reaches: the active window,
// both windows in two-camera mode when the command's link flag is set, or
// both whenever two-camera mode is on.
#include <cstdint>

// The windows a message reaches, in order (0 window 1, 1 window 2).
struct MESSAGEROUTE {
    int32_t Count;
    int32_t Window[2];
};

// linkFlags holds the flags of section "2CamMode" (LINK_COUNT entries).
// Messages that act on no image window give a count of 0.
MESSAGEROUTE RouteMessage(uint32_t message, int32_t twoCameraMode, const int32_t* linkFlags,
                          int32_t activeCamera);

// A wParam that indexes a table of count entries, checked on the whole value:
// the index, or -1 when it lies outside.
int32_t CheckedIndex(uint64_t wParam, int32_t count);

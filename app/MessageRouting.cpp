/*
 * Maps a command message to the image windows it should reach, as a count and an ordered list.
 * RouteMessage sorts the messages by policy, and the helpers turn each policy into a route from
 * two-camera mode, the link flag and the active camera.
 */
#include "app/MessageRouting.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"

namespace {

// The mask keeps the window number at 0 or 1 whatever comes in: 3 gives 1.
MESSAGEROUTE Active(int32_t activeCamera)
{
    return {1, {activeCamera & 1, 0}};
}

// With one camera this means window 1, not the active window as in Linked.
MESSAGEROUTE FirstThenSecond(int32_t twoCameraMode)
{
    return twoCameraMode ? MESSAGEROUTE{2, {0, 1}} : MESSAGEROUTE{1, {0, 0}};
}

MESSAGEROUTE Linked(int32_t twoCameraMode, int32_t linkFlag, int32_t activeCamera)
{
    return twoCameraMode && linkFlag ? MESSAGEROUTE{2, {0, 1}} : Active(activeCamera);
}

}  // namespace

MESSAGEROUTE RouteMessage(uint32_t message, int32_t twoCameraMode, const int32_t* linkFlags,
                          int32_t activeCamera)
{
    switch (message) {
    case WM_RELAYOUT_IMAGE:
        return Linked(twoCameraMode, linkFlags[LINK_SCALE], activeCamera);
    case WM_STOP_CAPTURE:
    case WM_RESET_CAPTURE:
        return Linked(twoCameraMode, linkFlags[LINK_CAMERA], activeCamera);
    case WM_SAVE_IMAGE:
        return Linked(twoCameraMode, linkFlags[LINK_SAVE], activeCamera);
    case WM_OPEN_IMAGE_FILE:
    case WM_SLIDESHOW_START:
    case WM_RUN_COUNTER:
    case WM_ALL_IN_FOCUS:
    case WM_CHANGE_GAIN_MODE:
        return Active(activeCamera);
    case WM_RESTART_CAMERA:
    case WM_SLIDESHOW_STOP:
    case WM_SLIDESHOW_AUTO_FORWARD:
    case WM_SLIDESHOW_AUTO_BACK:
    case WM_SLIDESHOW_NEXT:
    case WM_SLIDESHOW_PREV:
    case WM_SLIDESHOW_STEP_FORWARD:
    case WM_SLIDESHOW_STEP_BACK:
    case WM_SLIDESHOW_PAUSE:
        return FirstThenSecond(twoCameraMode);
    case WM_TOGGLE_RECORDING:
        // Recording follows two-camera mode alone.
        return twoCameraMode ? MESSAGEROUTE{2, {0, 1}} : Active(activeCamera);
    default:
        return {0, {0, 0}};
    }
}

int32_t CheckedIndex(uint64_t wParam, int32_t count)
{
    // Compared in 64 bits before narrowing: 0x100000000 gives -1, not index 0.
    return count > 0 && wParam < uint64_t(count) ? int32_t(wParam) : -1;
}

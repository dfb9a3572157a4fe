#pragma once
// The program's own window messages, WM_APP + 1 to WM_APP + 0x29, and their
// delivery. All but four (0x8024-0x8027, the camera-settings hosts) go to the
// main window.
//
// SendMessageW runs the receiver's handler at once when called on the
// receiver's thread, and blocks until it has run there when called from
// another thread. PostMessageW queues the call on the receiver's thread and
// returns at once; a message posted to a window that is destroyed before it
// is handled is dropped.
#include <cstdint>

class QObject;

using WPARAM = uint64_t;
using LPARAM = int64_t;
using LRESULT = int64_t;

constexpr uint32_t WM_APP = 0x8000;

enum : uint32_t {
    WM_RELAYOUT_IMAGE = WM_APP + 0x01,
    WM_SET_STATUS_TEXT = WM_APP + 0x02,  // wParam pane, lParam const char16_t*
    WM_RESTART_CAMERA = WM_APP + 0x03,
    WM_STOP_CAPTURE = WM_APP + 0x04,
    WM_RESET_CAPTURE = WM_APP + 0x05,
    WM_IMAGE_PARAM_CHANGED = WM_APP + 0x06,  // wParam camera index
    WM_SAVE_IMAGE = WM_APP + 0x07,
    WM_OPEN_IMAGE_FILE = WM_APP + 0x08,  // lParam const char16_t* path; answers 1 when it opened
    WM_REDRAW_MAIN = WM_APP + 0x09,      // wParam erase flag
    WM_SLIDESHOW_START = WM_APP + 0x0A,
    WM_SLIDESHOW_STOP = WM_APP + 0x0B,
    WM_SLIDESHOW_AUTO_FORWARD = WM_APP + 0x0C,
    WM_SLIDESHOW_AUTO_BACK = WM_APP + 0x0D,
    WM_SLIDESHOW_NEXT = WM_APP + 0x0E,
    WM_SLIDESHOW_PREV = WM_APP + 0x0F,
    WM_SLIDESHOW_STEP_FORWARD = WM_APP + 0x10,
    WM_SLIDESHOW_STEP_BACK = WM_APP + 0x11,
    WM_SLIDESHOW_PAUSE = WM_APP + 0x12,
    WM_THUMBNAIL_SELECT = WM_APP + 0x13,  // wParam file index
    WM_THUMBNAIL_RELAYOUT = WM_APP + 0x14,
    WM_THUMBNAIL_UPDATE = WM_APP + 0x15,
    WM_IGNORED_NOTIFY = WM_APP + 0x16,
    WM_MEASURESET_CLOSED = WM_APP + 0x17,
    WM_CALIB_SET_VALUES = WM_APP + 0x18,
    WM_CALIBSET_CLOSED = WM_APP + 0x19,
    WM_MOVE_SPLITTER = WM_APP + 0x1A,
    WM_TARGETSET_CLOSED = WM_APP + 0x1B,
    WM_COUNTERSET_CLOSED = WM_APP + 0x1C,
    WM_RUN_COUNTER = WM_APP + 0x1D,  // wParam: also make a count-points object
    WM_RELAYOUT_MAIN = WM_APP + 0x1E,
    WM_NAVIGATOR_SCROLL = WM_APP + 0x1F,
    WM_ENABLE_PANEL_ITEM = WM_APP + 0x20,  // wParam item index, lParam flag
    WM_ALL_IN_FOCUS = WM_APP + 0x21,
    WM_SET_PROGRESS = WM_APP + 0x22,  // wParam position
    WM_TOGGLE_RECORDING = WM_APP + 0x23,
    // To the camera-settings hosts, not to the main window.
    WM_SHORT_EXPOSURE_MODE = WM_APP + 0x24,  // wParam 1 enable, 0 disable
    WM_SAVE_SETTINGS_FILE = WM_APP + 0x25,
    WM_LOAD_SETTINGS_FILE = WM_APP + 0x26,
    WM_MIRROR_CHANGED = WM_APP + 0x27,
    WM_CHANGE_GAIN_MODE = WM_APP + 0x28,
    // An image window whose recording failed asks for its own recording,
    // and no other, to be stopped.
    WM_STOP_RECORDING = WM_APP + 0x29,  // wParam camera index
};

// A window that takes the program's messages.
class CMessageTarget {
public:
    virtual LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~CMessageTarget() = default;
};

// Both return 0 (and do nothing) when the target is null or takes no
// messages.
LRESULT SendMessageW(QObject* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);
bool PostMessageW(QObject* target, uint32_t message, WPARAM wParam = 0, LPARAM lParam = 0);

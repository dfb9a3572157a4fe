#pragma once
// Where the measurement popups open: by the mouse pointer, kept 10 pixels
// inside the monitor that holds it; when they close by themselves: once the
// pointer has left them by more than a grace distance; and the screen-DPI
// scaling of their design sizes.
//
// The rules are pure functions of the cursor, the window size and the
// monitor list; the Place... functions apply them to a window with the
// pointer's position and theApp's monitors, moving it without raising it.
#include "platform/WinTypes.h"

#include <vector>

class QWidget;

// Where a popup's top-left corner goes relative to the cursor.
enum POPUPANCHOR {
    ANCHOR_CENTRED,      // centred on the cursor
    ANCHOR_LEFT,         // right edge on the cursor, centred vertically
    ANCHOR_ABOVE_LEFT,   // bottom-right corner on the cursor
    ANCHOR_BELOW_RIGHT,  // top-left corner on the cursor
};

// The anchor position of a window of size w x h; halves round toward zero.
POINT AnchorPosition(POPUPANCHOR anchor, SIZE size, POINT cursor);
// Keeps pos 10 pixels inside the first monitor that contains the cursor:
// left, then top, then right, then bottom, each on the updated values. A
// cursor on no monitor leaves pos as it is.
POINT ClampToMonitor(POINT pos, SIZE size, POINT cursor, const std::vector<RECT>& monitors);
// Both steps.
POINT PopupPosition(POPUPANCHOR anchor, SIZE size, POINT cursor, const std::vector<RECT>& monitors);

// Where a window of size goes by a window `avoid` that holds the cursor,
// so that neither covers the other: above and left of it (its bottom-right
// corner at avoid's top-left), else above-right, below-left or below-right
// of it, the first that keeps clear of avoid once kept inside the monitor
// (ClampToMonitor); the first of them where the monitor leaves room for
// none.
POINT PositionClearOf(SIZE size, const RECT& avoid, POINT cursor, const std::vector<RECT>& monitors);

// Whether the cursor lies outside the window rectangle grown by grace pixels
// on every side (left and top inside, right and bottom outside).
bool CursorOutsidePopup(POINT cursor, const RECT& window, int grace);

// Grace distances of the popups' close-on-leave timers.
constexpr int POPUP_GRACE_PICKER = 0;
constexpr int POPUP_GRACE_DRAW_PICKER = 50;
constexpr int POPUP_GRACE_ZOOM = 30;
constexpr int POPUP_GRACE_GRID = 150;
// The timer that checks it, and its period.
constexpr int TIMER_POPUP_CLOSE = 1224;
constexpr int POPUP_CLOSE_PERIOD = 50;  // ms

// Design sizes scaled to the screen: MulDiv(n, DPI, 96); the DPI is read on
// the first call.
int DpiScaleX(int n);
int DpiScaleY(int n);

// The placements, each called once the window has its template size.
void PlacePopupAtCursor(QWidget* window);
// Places by the template size, then sizes the window to 150 x 100 scaled.
void PlacePickerAtCursor(QWidget* window);
void PlacePopupLeftOfCursor(QWidget* window);
void PlacePopupAboveLeftOfCursor(QWidget* window);
void PlacePopupBelowRightOfCursor(QWidget* window);
// Moves window clear of the window `avoid`, which holds the pointer
// (PositionClearOf).
void PlacePopupClearOf(QWidget* window, const QWidget* avoid);

// The window's rectangle on the screen, frame included.
RECT WindowRect(const QWidget* window);
// The pointer's screen position.
POINT CursorPos();
// Whether the pointer has left the window by more than grace pixels.
bool CursorLeftWindow(const QWidget* window, int grace);

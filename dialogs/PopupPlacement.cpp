/*
 * Computes where popups go and when the pointer has left them. Placement takes two steps: an
 * anchor or corner gives the wished position, then ClampToMonitor corrects it for the monitor
 * under the cursor. The Place functions collect the window size, the pointer and
 * theApp.m_Monitors, hand them to these calculations and move the window. Rectangles are half open
 * throughout, with right and bottom just outside, which is why WindowRect converts from Qt's form.
 */
#include "dialogs/PopupPlacement.h"

#include "app/ZurazuzApp.h"

#include <QCursor>
#include <QMargins>
#include <QWindow>
#include <QWidget>

namespace {

constexpr int kMonitorMargin = 10;

bool ContainsPoint(const RECT& r, POINT p)
{
    // With the right and bottom edges excluded, a point on the border shared by two adjoining
    // monitors belongs to just one of them.
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

SIZE WindowSize(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return {frame.width(), frame.height()};
}

// The frame the platform gives a window; zero where it does not tell.
QMargins FrameOf(const QWidget* window)
{
    const QWindow* handle = window ? window->windowHandle() : nullptr;
    return handle ? handle->frameMargins() : QMargins();
}

// The size a window takes on the screen, its frame included. A window not
// shown yet may not know its frame: then its owner's stands for it.
SIZE FramedSize(QWidget* window)
{
    window->winId();  // the platform window, which knows its frame where the platform does
    QMargins frame = FrameOf(window);
    const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    // The owner's frame is borrowed only while the owner is visible; otherwise the size is taken
    // without a frame.
    if (frame.isNull() && owner && owner->isVisible())
        frame = FrameOf(owner);
    return {window->width() + frame.left() + frame.right(), window->height() + frame.top() + frame.bottom()};
}

// Moves the window's frame to the position for its current size.
void PlaceWindow(QWidget* window, POPUPANCHOR anchor)
{
    const POINT pos = PopupPosition(anchor, WindowSize(window), CursorPos(), theApp.m_Monitors);
    window->move(pos.x, pos.y);
}

}  // namespace

POINT AnchorPosition(POPUPANCHOR anchor, SIZE size, POINT cursor)
{
    switch (anchor) {
    case ANCHOR_CENTRED:
        return {cursor.x - size.cx / 2, cursor.y - size.cy / 2};
    case ANCHOR_LEFT:
        return {cursor.x - size.cx, cursor.y - size.cy / 2};
    case ANCHOR_ABOVE_LEFT:
        return {cursor.x - size.cx, cursor.y - size.cy};
    case ANCHOR_BELOW_RIGHT:
        break;
    }
    return cursor;
}

POINT ClampToMonitor(POINT pos, SIZE size, POINT cursor, const std::vector<RECT>& monitors)
{
    for (const RECT& m : monitors) {
        if (!ContainsPoint(m, cursor))
            continue;
        // The margin applies only after an edge is crossed: on a monitor starting at 0, x = -5
        // becomes 10, but x = 3 stays 3.
        if (pos.x < m.left)
            pos.x = m.left + kMonitorMargin;
        if (pos.y < m.top)
            pos.y = m.top + kMonitorMargin;
        // On a monitor ending at 1920, a window 300 wide at x = 1700 would reach 2000, so it moves
        // to 1920 - 300 - 10 = 1610. Right and bottom are tested last and win for a window larger
        // than the monitor, whose left or top then lies outside.
        if (pos.x + size.cx > m.right)
            pos.x = m.right - size.cx - kMonitorMargin;
        if (pos.y + size.cy > m.bottom)
            pos.y = m.bottom - size.cy - kMonitorMargin;
        break;
    }
    return pos;
}

POINT PopupPosition(POPUPANCHOR anchor, SIZE size, POINT cursor, const std::vector<RECT>& monitors)
{
    return ClampToMonitor(AnchorPosition(anchor, size, cursor), size, cursor, monitors);
}

POINT PositionClearOf(SIZE size, const RECT& avoid, POINT cursor, const std::vector<RECT>& monitors)
{
    const POINT corners[] = {{avoid.left - size.cx, avoid.top - size.cy},
                             {avoid.right, avoid.top - size.cy},
                             {avoid.left - size.cx, avoid.bottom},
                             {avoid.right, avoid.bottom}};
    const auto clear = [&](POINT p) {
        // Touching edges count as clear, so a corner position that needed no clamping passes the
        // test.
        return p.x + size.cx <= avoid.left || p.x >= avoid.right || p.y + size.cy <= avoid.top || p.y >= avoid.bottom;
    };
    for (const POINT corner : corners) {
        // Clamping can push a corner position back over the avoided window, so the test is made on
        // the clamped position, not on the corner itself.
        const POINT p = ClampToMonitor(corner, size, cursor, monitors);
        if (clear(p))
            return p;
    }
    return ClampToMonitor(corners[0], size, cursor, monitors);
}

bool CursorOutsidePopup(POINT cursor, const RECT& window, int grace)
{
    // Grace moves the edges outward on all four sides; with a grace of 0 the pointer counts as
    // outside as soon as it is off the window.
    const RECT grown = {window.left - grace, window.top - grace, window.right + grace, window.bottom + grace};
    return !ContainsPoint(grown, cursor);
}

int DpiScaleX(int n)
{
    theApp.ReadDpi();
    // 96 DPI is the unscaled size: at 144 DPI, 150 becomes 225.
    return MulDiv(n, theApp.m_DpiX, 96);
}

int DpiScaleY(int n)
{
    theApp.ReadDpi();
    return MulDiv(n, theApp.m_DpiY, 96);
}

void PlacePopupAtCursor(QWidget* window)
{
    PlaceWindow(window, ANCHOR_CENTRED);
}

void PlacePickerAtCursor(QWidget* window)
{
    // The position is worked out from the size before setFixedSize, so reversing the two lines
    // would shift the popup whenever the sizes differ.
    PlaceWindow(window, ANCHOR_CENTRED);
    window->setFixedSize(DpiScaleX(150), DpiScaleY(100));
}

void PlacePopupLeftOfCursor(QWidget* window)
{
    PlaceWindow(window, ANCHOR_LEFT);
}

void PlacePopupAboveLeftOfCursor(QWidget* window)
{
    PlaceWindow(window, ANCHOR_ABOVE_LEFT);
}

void PlacePopupBelowRightOfCursor(QWidget* window)
{
    PlaceWindow(window, ANCHOR_BELOW_RIGHT);
}

void PlacePopupClearOf(QWidget* window, const QWidget* avoid)
{
    // FramedSize is used instead of WindowSize because a window not shown yet may report a
    // geometry without its frame, and the frame would then cover part of the avoided window.
    const POINT pos = PositionClearOf(FramedSize(window), WindowRect(avoid), CursorPos(), theApp.m_Monitors);
    window->move(pos.x, pos.y);
}

RECT WindowRect(const QWidget* window)
{
    const QRect r = window->frameGeometry();
    // QRect::right() and bottom() name the last pixel inside, one less than the edge needed here,
    // so the edges are built from position and size.
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

POINT CursorPos()
{
    const QPoint p = QCursor::pos();
    return {p.x(), p.y()};
}

bool CursorLeftWindow(const QWidget* window, int grace)
{
    return CursorOutsidePopup(CursorPos(), WindowRect(window), grace);
}

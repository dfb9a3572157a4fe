#include "dialogs/PopupPlacement.h"

#include "app/ZurazuzApp.h"

#include <QCursor>
#include <QWidget>

namespace {

constexpr int kMonitorMargin = 10;

bool ContainsPoint(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

SIZE WindowSize(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    return {frame.width(), frame.height()};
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
        if (pos.x < m.left)
            pos.x = m.left + kMonitorMargin;
        if (pos.y < m.top)
            pos.y = m.top + kMonitorMargin;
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

bool CursorOutsidePopup(POINT cursor, const RECT& window, int grace)
{
    const RECT grown = {window.left - grace, window.top - grace, window.right + grace, window.bottom + grace};
    return !ContainsPoint(grown, cursor);
}

int DpiScaleX(int n)
{
    theApp.ReadDpi();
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

RECT WindowRect(const QWidget* window)
{
    const QRect r = window->frameGeometry();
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

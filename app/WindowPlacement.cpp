#include "app/WindowPlacement.h"

#include <algorithm>

namespace {

bool Intersects(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

}  // namespace

RECT PlaceOnScreen(const RECT& stored, const RECT& current, const std::vector<RECT>& monitors, const RECT& primary)
{
    RECT r = stored;
    if (Width(r) <= 0 || Height(r) <= 0) {
        r.right = r.left + Width(current);
        r.bottom = r.top + Height(current);
    }
    if (monitors.empty())
        return r;
    for (const RECT& monitor : monitors)
        if (Intersects(r, monitor))
            return r;
    const int32_t w = std::min(Width(r), std::max(Width(primary), 1));
    const int32_t h = std::min(Height(r), std::max(Height(primary), 1));
    return {primary.left, primary.top, primary.left + w, primary.top + h};
}

WINDOWSECTION ReadWindowSection(const char16_t*, const RECT& current)
{
    WINDOWSECTION s = {0, current};
    s.Rect.right += 1;
    return s;
}

bool WriteWindowSection(const char16_t*, const WINDOWSECTION&)
{
    return false;
}

/*
 * Keeps a window's rectangle and maximised flag in the profile's Window section and fits a stored
 * rectangle to the monitors present. ReadWindowSection returns the numbers as stored, without
 * checking them; an empty or off-screen rectangle is put right only by PlaceOnScreen, which
 * touches no file.
 */
#include "app/WindowPlacement.h"

#include "platform/PrivateProfile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

constexpr std::u16string_view kWindowSection = u"Window";
constexpr size_t kIniPathSize = 512;  // m_IniPath

std::string IniPathText(const char16_t* iniPath)
{
    return iniPath ? ToUtf8(std::u16string_view(iniPath, TextLength(iniPath, kIniPathSize))) : std::string();
}

// Strict comparisons: rectangles that only share an edge do not intersect, such as one ending at x
// = 1920 and one starting there.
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
    // One bad side replaces both: the stored top left corner stays and the size comes from
    // current.
    if (Width(r) <= 0 || Height(r) <= 0) {
        r.right = r.left + Width(current);
        r.bottom = r.top + Height(current);
    }
    if (monitors.empty())
        return r;
    // Any overlap is enough, and the rectangle is returned unclipped, so part of it may lie off
    // screen.
    for (const RECT& monitor : monitors)
        if (Intersects(r, monitor))
            return r;
    // Off every monitor: the size is cut to the primary monitor and the corner moved to its
    // corner. A stored 2560 x 900 on a 1920 x 1080 primary becomes 1920 x 900.
    const int32_t w = std::min(Width(r), std::max(Width(primary), 1));
    const int32_t h = std::min(Height(r), std::max(Height(primary), 1));
    return {primary.left, primary.top, primary.left + w, primary.top + h};
}

WINDOWSECTION ReadWindowSection(const char16_t* iniPath, const RECT& current)
{
    // A file that cannot be read gives the defaults.
    CProfileFile profile;
    profile.Load(IniPathText(iniPath));
    auto read = [&](std::u16string_view key, int32_t def) {
        return int32_t(profile.GetInt(kWindowSection, key, def));
    };
    WINDOWSECTION s = {};
    s.Rect.left = read(u"Window_Left", current.left);
    s.Rect.right = read(u"Window_Right", current.right + 1);
    s.Rect.top = read(u"Window_Top", current.top);
    s.Rect.bottom = read(u"Window_Bottom", current.bottom);
    s.Max = read(u"Window_Max", 0);
    return s;
}

bool WriteWindowSection(const char16_t* iniPath, const WINDOWSECTION& section)
{
    // The other sections of the file stay as they are; a file that exists
    // but cannot be read is left alone.
    CProfileFile profile;
    if (!profile.Load(IniPathText(iniPath)))
        return false;
    const std::pair<std::u16string_view, int32_t> keys[] = {
        {u"Window_Max", section.Max ? 1 : 0},
        {u"Window_Left", section.Rect.left},
        {u"Window_Right", section.Rect.right},
        {u"Window_Top", section.Rect.top},
        {u"Window_Bottom", section.Rect.bottom},
    };
    // These calls change only the loaded profile; the file is written by the one Save below.
    for (const auto& [key, value] : keys)
        profile.WriteString(kWindowSection, key, ProfileIntText(value));
    return profile.Save();
}

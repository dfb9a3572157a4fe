#include "shell/WindowPlacement.h"

#include "platform/PrivateProfile.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

namespace {

constexpr std::u16string_view kWindowSection = u"Window";
constexpr size_t kIniPathSize = 512;  // m_IniPath

std::string IniPathText(const char16_t* iniPath)
{
    return iniPath ? ToUtf8(std::u16string_view(iniPath, TextLength(iniPath, kIniPathSize))) : std::string();
}

bool Intersects(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int32_t Width(const RECT& r) { return r.right - r.left; }
int32_t Height(const RECT& r) { return r.bottom - r.top; }

// The size between two stored edges. The edges come from the settings file,
// so the difference is taken in 64 bits; 0 when there is no area or the size
// does not fit a window.
int64_t StoredExtent(int32_t from, int32_t to)
{
    const int64_t extent = int64_t(to) - int64_t(from);
    return extent > 0 && extent <= INT32_MAX ? extent : 0;
}

}  // namespace

RECT PlaceOnScreen(const RECT& stored, const RECT& current, const std::vector<RECT>& monitors, const RECT& primary)
{
    int64_t w = StoredExtent(stored.left, stored.right);
    int64_t h = StoredExtent(stored.top, stored.bottom);
    if (w == 0 || h == 0) {
        w = Width(current);
        h = Height(current);
    }
    // A rectangle whose far edges would not fit lies on no monitor.
    const int64_t right = int64_t(stored.left) + w;
    const int64_t bottom = int64_t(stored.top) + h;
    if (right <= INT32_MAX && bottom <= INT32_MAX) {
        const RECT r = {stored.left, stored.top, int32_t(right), int32_t(bottom)};
        if (monitors.empty())
            return r;
        for (const RECT& monitor : monitors)
            if (Intersects(r, monitor))
                return r;
    } else if (monitors.empty()) {
        return current;
    }
    const int32_t pw = std::max(Width(primary), 1);
    const int32_t ph = std::max(Height(primary), 1);
    return {primary.left, primary.top, primary.left + int32_t(std::min<int64_t>(w, pw)),
            primary.top + int32_t(std::min<int64_t>(h, ph))};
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
    for (const auto& [key, value] : keys)
        profile.WriteString(kWindowSection, key, ProfileIntText(value));
    return profile.Save();
}

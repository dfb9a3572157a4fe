/*
 * Keeps the dialog texts, each looked up by id, with a built-in English default standing in for a
 * text the string table did not supply.
 */
#include "media/CaptureTexts.h"

#include "platform/ResourceModule.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<uint32_t, const char16_t*>, 5> kDefaults = {{
    {IDS_CAPTURE_CONTROLS, u"Device settings"},
    {IDS_CAPTURE_FORMAT, u"Video format"},
    {IDS_CAPTURE_OK, u"OK"},
    {IDS_CAPTURE_CANCEL, u"Cancel"},
    {IDS_CAPTURE_CLOSE, u"Close"},
}};

// Slot i holds the loaded text of kDefaults[i].
std::array<QString, kDefaults.size()> g_Loaded;

}  // namespace

void LoadCaptureTexts(const CResourceModule* module)
{
    char16_t buffer[256];
    for (size_t i = 0; i < kDefaults.size(); ++i) {
        const int length = LoadStringW(module, kDefaults[i].first, buffer, 256);
        // An empty slot makes CaptureText use the default, and a reload clears texts the new table
        // lacks.
        g_Loaded[i] = length > 0 ? QString::fromUtf16(buffer, length) : QString();
    }
}

QString CaptureText(uint32_t id)
{
    for (size_t i = 0; i < kDefaults.size(); ++i)
        if (kDefaults[i].first == id)
            return g_Loaded[i].isEmpty() ? QString::fromUtf16(kDefaults[i].second) : g_Loaded[i];
    return QString();
}

// The settings reader on any bytes: the profile parser, then every section
// of the settings file read into an application object and written back.
#include "app/ZurazuzApp.h"
#include "platform/PrivateProfile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

std::string Reparsed(const std::string& text)
{
    CProfileFile profile;
    profile.Parse(text);
    return profile.Serialize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CZurazuzApp* app = new CZurazuzApp;
    CProfileFile profile;
    profile.Parse(std::string_view(reinterpret_cast<const char*>(data), size));

    // A written file parses back into the same file.
    const std::string once = Reparsed(profile.Serialize());
    if (Reparsed(once) != once)
        __builtin_trap();

    app->SetSettingDefaults();
    app->ReadSettingSections(profile);
    app->WriteSettingSections(profile);
    CProfileFile written;
    written.Parse(profile.Serialize());
    app->ReadSettingSections(written);
    return 0;
}

// The size presets on any key-store file, by the dialog's and the popup's
// rules: the table never holds more than 100 presets and the selection
// always lies inside it.
#include "app/SizePresets.h"

#include "camera/CameraContext.h"
#include "platform/KeyStore.h"

#include "tests/fuzz/FuzzFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

const std::string& StorePath()
{
    static const std::string path = FuzzTempPath("UserKeys.ini");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CCameraContext camera;
    for (const int32_t kind : {60, 14, 104, 1}) {
        for (const PRESETRULES rules : {PRESETRULES::Dialog, PRESETRULES::Popup}) {
            {
                std::ofstream file(StorePath(), std::ios::binary | std::ios::trunc);
                file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
            }
            CKeyStore store(StorePath());
            camera.m_Type = kind;
            const auto table = std::make_unique<SIZEPRESETS>();
            LoadSizePresets(store, camera, rules, *table);
            if (table->Count < 0 || table->Count > SIZEPRESET_MAX || table->Select < 0 ||
                (table->Count > 0 && table->Select >= table->Count) || (table->Count == 0 && table->Select != 0))
                __builtin_trap();
            const SIZEPRESET chosen = UsablePreset(*table, table->Select, camera);
            if (chosen.EH < 0 || chosen.EV < 0)
                __builtin_trap();
        }
    }
    return 0;
}

/*
 * Chooses the folders for settings and documents, making them where needed, and brings an older
 * settings file from the program folder to the chosen place. The two base folders are tried
 * separately, so one can fall back to the program folder while the other is used. Finding the
 * paths comes first, as the move needs the resulting file path and its folder in existence.
 */
#include "app/SettingsLocation.h"

#include "app/FileUtil.h"
#include "platform/AtomicFile.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <optional>
#include <unistd.h>

namespace {

constexpr char16_t kIniName[] = u"ZorMeasure.ini";

bool MakeSettingsFolder(const std::u16string& path)
{
    // The length must stay below MAX_PATH so that the terminator still fits a buffer of that size.
    return path.size() < size_t(MAX_PATH) && CFileUtil().CreateDirectoryPath(path.c_str()) == 1;
}

// "<base>/Zorvik/ZorMeasure-InGaAs/", made to exist; nothing on failure.
std::optional<std::u16string> ProgramDataFolder(std::u16string_view base)
{
    // Without this test an empty base would lead to "/Zorvik" at the root of the file system.
    if (base.empty())
        return std::nullopt;
    const std::u16string maker = std::u16string(base) + u"/Zorvik";
    if (!MakeSettingsFolder(maker))
        return std::nullopt;
    const std::u16string folder = maker + u"/ZorMeasure-InGaAs/";
    if (!MakeSettingsFolder(folder))
        return std::nullopt;
    return folder;
}

bool PathExists(const std::u16string& path)
{
    // F_OK asks only whether the path exists, not whether it can be read.
    return access(ToUtf8(path).c_str(), F_OK) == 0;
}

}  // namespace

SETTINGSPATHS FindSettingsPaths(std::u16string_view appData, std::u16string_view documents,
                                std::u16string_view programFolder)
{
    // The program's folder ending with a separator, as the fallback forms
    // append one more.
    const std::u16string program = std::u16string(programFolder) + u"/";
    SETTINGSPATHS paths;
    if (const auto data = ProgramDataFolder(appData)) {
        paths.DataFolder = *data;
        paths.IniPath = *data + kIniName;
    } else {
        // With the program folder "/opt/z" this gives "/opt/z//" and the file
        // "/opt/z/ZorMeasure.ini.ini".
        paths.DataFolder = program + u"/";
        paths.IniPath = program + kIniName + u".ini";
    }
    const auto docs = ProgramDataFolder(documents);
    paths.DocumentsFolder = docs ? *docs : program + u"/";
    return paths;
}

bool MoveOldSettingsFile(std::u16string_view iniPath, std::u16string_view programFolder)
{
    const std::u16string target(iniPath);
    const std::u16string old = std::u16string(programFolder) + u"/" + kIniName;
    // A file already at the target wins, so newer settings are not replaced by the old ones.
    if (target.empty() || PathExists(target) || !PathExists(old))
        return false;
    std::string bytes;
    // The old file is deleted only after the copy has been written; a failure of either step
    // leaves it in place.
    if (!ReadWholeFile(ToUtf8(old), bytes, kMaxSettingsFileBytes) || !WriteFileAtomic(ToUtf8(target), bytes))
        return false;
    unlink(ToUtf8(old).c_str());
    return true;
}

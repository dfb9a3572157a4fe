/*
 * Runs FindSettingsPaths and MoveOldSettingsFile on real files in a temporary folder made afresh
 * for each test. The first two tests hand in a config, a documents and a program folder, then
 * compare the returned paths with the expected ones, in one case also checking the folders on
 * disk. The third writes files with different Type values, so the text read back tells which of
 * them ended up at the target. Paths are put together as UTF-8 and go through U, because the
 * tested functions take UTF-16.
 */
#include "app/SettingsLocation.h"

#include "platform/WideText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

std::u16string U(const std::string& text)
{
    return FromUtf8(text);
}

}  // namespace

TEST(SettingsLocation, FoldersInTheUserFolders)
{
    CTempFolder root;
    const SETTINGSPATHS paths = FindSettingsPaths(U(root / "config"), U(root / "home/Documents"), U(root / "prog"));
    EXPECT_EQ(paths.DataFolder, U(root / "config/Zorvik/ZorMeasure-InGaAs/"));
    EXPECT_EQ(paths.IniPath, U(root / "config/Zorvik/ZorMeasure-InGaAs/ZorMeasure.ini"));
    EXPECT_EQ(paths.DocumentsFolder, U(root / "home/Documents/Zorvik/ZorMeasure-InGaAs/"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "config/Zorvik/ZorMeasure-InGaAs"));
    EXPECT_TRUE(std::filesystem::is_directory(root / "home/Documents/Zorvik/ZorMeasure-InGaAs"));
    EXPECT_FALSE(std::filesystem::exists(ToUtf8(paths.IniPath)));  // made by the first save
}

TEST(SettingsLocation, FallsBackToTheProgramFolder)
{
    CTempFolder root;
    // A plain file stands where a parent folder is needed, so neither file/config nor file/docs
    // can be created, whatever rights the test runs with.
    WriteFileBytes(root / "file", "not a folder");
    const std::u16string program = U(root / "prog");
    // Longer than the 255 bytes that common file systems allow for one name, so creating it fails
    // although its parent is writable.
    const std::string longName(300, 'x');
    const struct {
        std::string appData;
    } cases[] = {{root / "file/config"}, {root / longName}, {""}};
    for (const auto& c : cases) {
        const SETTINGSPATHS paths = FindSettingsPaths(U(c.appData), U(root / "file/docs"), program);
        EXPECT_EQ(paths.IniPath, program + u"/ZorMeasure.ini.ini");
        EXPECT_EQ(paths.DataFolder, program + u"//");
        EXPECT_EQ(paths.DocumentsFolder, program + u"//");
    }
}

TEST(SettingsLocation, MovesAnOldFileOnlyWhenNoneIsThere)
{
    CTempFolder root;
    const std::string old = root / "ZorMeasure.ini";
    const std::string target = root / "target.ini";
    WriteFileBytes(old, "[Camera1]\nType=3\n");
    WriteFileBytes(target, "[Camera1]\nType=4\n");
    EXPECT_FALSE(MoveOldSettingsFile(U(target), U(root.Path())));
    EXPECT_EQ(ReadFileBytes(old), "[Camera1]\nType=3\n");
    EXPECT_EQ(ReadFileBytes(target), "[Camera1]\nType=4\n");

    std::filesystem::remove(target);
    EXPECT_TRUE(MoveOldSettingsFile(U(target), U(root.Path())));
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_EQ(ReadFileBytes(target), "[Camera1]\nType=3\n");

    // The fallback name beside the program: the old file becomes ZorMeasure.ini.ini.
    WriteFileBytes(old, "[Camera1]\nType=5\n");
    EXPECT_TRUE(MoveOldSettingsFile(U(root / "ZorMeasure.ini.ini"), U(root.Path())));
    EXPECT_EQ(ReadFileBytes(root / "ZorMeasure.ini.ini"), "[Camera1]\nType=5\n");
    EXPECT_FALSE(std::filesystem::exists(old));

    // A file that cannot be copied stays where it is.
    WriteFileBytes(old, "[Camera1]\nType=6\n");
    EXPECT_FALSE(MoveOldSettingsFile(U(root / "missing/target.ini"), U(root.Path())));
    EXPECT_TRUE(std::filesystem::exists(old));
}

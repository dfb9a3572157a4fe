#include "app/SettingSections.h"
#include "app/ZurazuzApp.h"

#include "measure/DrawCrossLine.h"
#include "platform/PrivateProfile.h"
#include "platform/UserFolders.h"
#include "platform/WideText.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include "tests/support/TestPaths.h"

namespace {

std::string Fixture(const char* name)
{
    return ReadFileBytes(TestDataDir() + "/" + name);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// Gives every key of a list a value other than its default.
void VaryKeys(const std::vector<SETTINGKEY>& keys, int& n)
{
    for (const SETTINGKEY& key : keys) {
        ++n;
        switch (key.type) {
        case SETTINGTYPE::Int:
            *static_cast<int32_t*>(key.value) = int32_t(key.number) - 1000 - n;
            break;
        case SETTINGTYPE::U16:
            *static_cast<uint16_t*>(key.value) = uint16_t(int32_t(key.number) + 100 + n);
            break;
        case SETTINGTYPE::Double:
            *static_cast<double*>(key.value) = key.number + 0.5 + n / 8.0;
            break;
        case SETTINGTYPE::Text:
            CopyText(static_cast<char16_t*>(key.value), key.capacity, u"v" + ProfileIntText(n) + u" 日本");
            break;
        }
    }
}

// Every key of the application as the writer puts it in a new file.
std::string AllKeys(CZurazuzApp& app)
{
    CProfileFile profile;
    app.WriteSettingSections(profile);
    return profile.Serialize();
}

std::u16string Name(const SCALEPARAM* scale)
{
    return scale ? std::u16string(TextView(scale->Name)) : u"(none)";
}

// Each test runs with its own home and settings folder.
class AppSettings : public ::testing::Test {
protected:
    AppSettings()
        : m_Home("HOME", m_Root / "home"), m_Config("XDG_CONFIG_HOME", m_Root / "config")
    {
    }

    std::unique_ptr<CZurazuzApp> Start(const std::string* ini = nullptr)
    {
        auto app = std::make_unique<CZurazuzApp>();
        app->SetDefaults();
        if (ini)
            WriteFileBytes(IniPath(*app), *ini);
        app->LoadSettings();
        return app;
    }
    static std::string IniPath(const CZurazuzApp& app) { return ToUtf8(TextView(app.m_IniPath)); }
    std::string DataFolder() const { return m_Root / "config/Zorvik/ZorMeasure-InGaAs/"; }

    CTempFolder m_Root;
    CScopedEnv m_Home;
    CScopedEnv m_Config;
};

}  // namespace

TEST_F(AppSettings, DefaultsWrittenIntoAnEmptyFolder)
{
    auto app = Start();
    EXPECT_EQ(IniPath(*app), DataFolder() + "ZorMeasure.ini");
    EXPECT_EQ(ToUtf8(TextView(app->m_DataFolder)), DataFolder());
    const std::string documents = m_Root / "home/Documents/Zorvik/ZorMeasure-InGaAs/";
    EXPECT_EQ(ToUtf8(TextView(app->m_DocumentsFolder)), documents);
    EXPECT_TRUE(std::filesystem::is_directory(documents + "Image"));  // the current folder is made
    EXPECT_EQ(app->m_FileList.m_ThumbWidth, (140 * app->m_DpiX + 48) / 96);

    // Defaults that no key carries.
    EXPECT_EQ(app->m_Camera[1].m_CaptureMode, CAPTURE_LIVE);
    EXPECT_EQ(app->m_Camera[0].m_ToneTable10[1023], 1023);
    EXPECT_EQ(app->m_Camera[0].m_TonePoints[2][128], -1);
    EXPECT_EQ(app->m_Camera[0].m_TonePoints[2][255], 255);
    EXPECT_EQ(app->m_Camera[0].m_TonePointCount[3], 2);
    EXPECT_EQ(app->m_ThumbnailWait, 10);
    EXPECT_EQ(app->m_Target.Drag, -1);
    EXPECT_EQ(app->m_MeasureStyle.m_Font.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(app->m_MeasureStyle.m_XPerPixel, 0.5);

    app->SaveSettings();
    std::string written = ReadFileBytes(IniPath(*app));
    ReplaceAll(written, documents, "@DOCUMENTS@");
    ReplaceAll(written, ToUtf8(GetProgramFolder()), "@PROGRAM@");
    EXPECT_EQ(written, Fixture("settings_defaults.ini"));
    EXPECT_FALSE(std::filesystem::exists(app->CrossLinePath()));  // no objects, no file
}

TEST_F(AppSettings, SettingsFolderThatCannotBeMade)
{
    WriteFileBytes(m_Root / "file", "");
    CScopedEnv config("XDG_CONFIG_HOME", m_Root / "file");
    auto app = std::make_unique<CZurazuzApp>();
    app->SetDefaults();
    const std::u16string program = GetProgramFolder();
    EXPECT_EQ(std::u16string(TextView(app->m_IniPath)), program + u"/ZorMeasure.ini.ini");
    EXPECT_EQ(std::u16string(TextView(app->m_DataFolder)), program + u"//");
    EXPECT_EQ(app->CrossLinePath(), ToUtf8(program) + "//ZorCrossline.dat");
}

TEST_F(AppSettings, EveryKeyComesBack)
{
    auto first = Start();
    int n = 0;
    for (const SETTINGSECTION& section : CameraSections(*first))
        VaryKeys(section.keys, n);
    for (const SETTINGSECTION& section : GeneralSections(*first))
        VaryKeys(section.keys, n);
    VaryKeys(MeasureSection(*first).keys, n);
    VaryKeys(ScaleSection(*first).keys, n);
    VaryKeys(CounterSection(*first).keys, n);
    first->m_ScaleChain.RemoveAll();
    for (int i = 0; i < 2; ++i) {
        SCALEPARAM scale;
        InitScaleParam(scale);
        VaryKeys(ScaleParamKeys(scale, i), n);
        first->m_ScaleChain.AddCopy(scale);
    }
    first->SaveSettings();

    auto second = Start();
    const std::string keys = AllKeys(*first);
    EXPECT_EQ(AllKeys(*second), keys);
    EXPECT_NE(keys.find("Save.Base=v"), std::string::npos);
    EXPECT_EQ(second->m_ScaleChain.m_Count, 2);
}

TEST_F(AppSettings, ReadsAWindowsFile)
{
    const std::string windows = Fixture("settings_windows.ini");
    auto app = Start(&windows);
    const CCameraContext& one = app->m_Camera[0];
    EXPECT_EQ(one.m_Type, 5);
    EXPECT_EQ(one.m_Device, 2);
    EXPECT_EQ(one.m_SizeEH, 1280);
    EXPECT_EQ(one.m_SizeEV, 1024);
    EXPECT_EQ(one.m_Color, -1);
    EXPECT_EQ(one.m_SensorTempOffset, 1.25);
    EXPECT_EQ(one.m_AIArea[0], 0.25);
    EXPECT_EQ(one.m_AIArea[1], 0.3);
    EXPECT_EQ(one.m_Gamma, 0x50);
    EXPECT_EQ(std::u16string(TextView(one.m_MaskFile)), u"C:\\Program Files\\ZorMeasure\\Default.msk");
    EXPECT_EQ(app->m_Camera[1].m_Device, 1);  // missing: the default of camera 2
    EXPECT_EQ(app->m_Camera[1].m_SizeEH, 320);
    EXPECT_EQ(app->m_DotFilter.Threshold[0], 4464);  // 70000, low 16 bits
    EXPECT_EQ(std::u16string(TextView(app->m_Save.Base)), u"Sample A");
    EXPECT_EQ(std::u16string(TextView(app->m_MeasureStyle.m_Font.lfFaceName)), u"ＭＳ ゴシック");
    EXPECT_EQ(app->m_CrossPosFlg, 0);

    ASSERT_EQ(app->m_ScaleChain.m_Count, 2);
    EXPECT_EQ(Name(app->m_ScaleChain.m_Current), u"Stage");
    EXPECT_EQ(app->m_MeasureStyle.m_Unit, 1);
    EXPECT_EQ(app->m_MeasureStyle.m_Decimals, 3);
    EXPECT_DOUBLE_EQ(app->m_MeasureStyle.m_XPerPixel, 0.05);
    EXPECT_DOUBLE_EQ(app->m_MeasureStyle.m_YPerPixel, 0.2);
    const SCALEPARAM* first = app->m_ScaleChain.MoveFirst();
    EXPECT_EQ(Name(first), u"顕微鏡 10x");
    EXPECT_EQ(first->Scale.Save, 1);  // a stored calibration without the key
    EXPECT_EQ(first->y, 100.0);

    // Saving keeps the main window's section and the comment, in UTF-8.
    app->SaveSettings();
    const std::string saved = ReadFileBytes(IniPath(*app));
    EXPECT_EQ(saved.rfind("; settings written on Windows\r\n[camera1]\r\nType=5\r\n", 0), 0u);
    EXPECT_NE(saved.find("[Window]\r\nWindow_Left=10\r\n"), std::string::npos);
    auto again = Start();
    EXPECT_EQ(Name(again->m_ScaleChain.MoveFirst()), u"顕微鏡 10x");
    EXPECT_EQ(AllKeys(*again), AllKeys(*app));
}

TEST_F(AppSettings, CalibrationTable)
{
    const struct {
        const char* ini;
        int32_t count;
        const char16_t* selected;
        double xPerPixel;
    } cases[] = {
        {"", 1, u"Default", 0.5},
        {"[Scale]\nm_ScaleCount=-4\n", 1, u"Default", 0.5},
        {"[Scale]\nm_ScaleCount=0\nScale.Name_0=A\n", 1, u"Default", 0.5},
        {"[Scale]\nm_ScaleCount=3\nm_Scale.Select=5\nScale.Name_0=A\nScale.Name_1=B\nScale.Name_2=C\n", 3, u"C", 0.5},
        {"[Scale]\nm_ScaleCount=3\nm_Scale.Select=-3\nScale.Name_0=A\nScale.Name_1=B\n", 3, u"A", 0.5},
        {"[Scale]\nm_ScaleCount=2\nm_Scale.Select=1\nScale.Name_1=B\nScale.x_1=10\n"
         "Scale.Size.left_1=50\nScale.Size.right_1=150\n",
         2, u"B", 0.05},
        {"[Scale]\nm_ScaleCount=1\nScale.Name_0=Z\nScale.Size.left_0=100\nScale.Size.right_0=-100\n", 1, u"Z", 100.0},
        {"[Scale]\nm_ScaleCount=20000\n", 10000, u"", 0.5},
    };
    for (const auto& c : cases) {
        const std::string ini = c.ini;
        auto app = Start(&ini);
        EXPECT_EQ(app->m_ScaleChain.m_Count, c.count) << c.ini;
        EXPECT_EQ(Name(app->m_ScaleChain.m_Current), c.selected) << c.ini;
        EXPECT_DOUBLE_EQ(app->m_MeasureStyle.m_XPerPixel, c.xPerPixel) << c.ini;
    }
    const std::string none = "[Measure]\nListCount=3\n";
    auto app = Start(&none);
    const SCALEPARAM* scale = app->m_ScaleChain.m_Current;
    EXPECT_EQ(scale->Unit, 0);
    EXPECT_EQ(scale->Da, 1);
    EXPECT_EQ(scale->Scale.Save, 0);
    EXPECT_EQ(scale->Scale.Color, 65280u);
    EXPECT_EQ(app->m_MeasureStyle.m_Decimals, 1);
    EXPECT_EQ(app->m_Scale.Select, 0);
}

// A scale factor that is not finite, not above 0 or does not fit the field
// it is read through reads as missing: the calibration keeps its default.
TEST_F(AppSettings, ScaleFactorsTheSettingsCannotKeepReadAsMissing)
{
    const std::string huge = QString::fromStdU16String(ProfileDoubleText(1e308)).toStdString();
    ASSERT_GT(huge.size(), 64u);
    const struct {
        std::string text;
        double x;
    } cases[] = {
        {"12.5", 12.5}, {huge, 100.0}, {"0.000000", 100.0}, {"-4", 100.0}, {"inf", 100.0}, {"nan", 100.0},
        // Written back with six decimals: 63 characters fit, 64 do not.
        {"1" + std::string(55, '0'), 1e55}, {"1" + std::string(56, '0'), 100.0},
    };
    for (const auto& c : cases) {
        const std::string ini = "[Scale]\nm_ScaleCount=1\nScale.Name_0=A\nScale.x_0=" + c.text + "\nScale.y_0=" + c.text + "\n";
        auto app = Start(&ini);
        const SCALEPARAM* scale = app->m_ScaleChain.MoveFirst();
        ASSERT_NE(scale, nullptr);
        EXPECT_DOUBLE_EQ(scale->x, c.x) << c.text;
        EXPECT_DOUBLE_EQ(scale->y, c.x) << c.text;
    }
}

TEST_F(AppSettings, ShorterChainLeavesOldKeysUnread)
{
    auto app = Start();
    SCALEPARAM scale;
    InitScaleParam(scale);
    app->m_ScaleChain.AddCopy(scale);
    app->m_ScaleChain.AddCopy(scale);
    app->SaveSettings();
    app->m_ScaleChain.RemoveCurrent();
    app->m_ScaleChain.RemoveCurrent();
    app->SaveSettings();
    EXPECT_NE(ReadFileBytes(IniPath(*app)).find("Scale.Name_2="), std::string::npos);
    auto again = Start();
    EXPECT_EQ(again->m_ScaleChain.m_Count, 1);
}

TEST_F(AppSettings, LongPathsAreCut)
{
    const std::string ini = "[Filter1]\nMaskFile=" + std::string(300, 'm') + "\n[Analog2]\nDatFile="
                            + std::string(270, 'd') + "\n[Measure]\nlfFaceName=" + std::string(40, 'f') + "\n";
    auto app = Start(&ini);
    EXPECT_EQ(TextView(app->m_Camera[0].m_MaskFile).size(), 259u);
    EXPECT_EQ(TextView(app->m_Camera[1].m_DatFile).size(), 259u);
    EXPECT_EQ(TextView(app->m_MeasureStyle.m_Font.lfFaceName).size(), 31u);
}

TEST_F(AppSettings, CrossLinesComeBackOnCameraOne)
{
    auto app = Start();
    auto* line = new CDrawCrossLine;
    line->m_Kind = MK_CROSSLINE;
    line->m_CameraIndex = 1;
    line->m_Points.Grow(10);
    line->m_Points[0] = {5.0, 6.0};
    app->m_MeasureChain.Add(line);
    app->SaveSettings();
    EXPECT_EQ(std::filesystem::file_size(app->CrossLinePath()), 128u);

    auto again = Start();
    ASSERT_EQ(again->m_MeasureChain.m_Count, 1);
    EXPECT_EQ(again->m_MeasureChain.m_Current->m_CameraIndex, 0);
    EXPECT_EQ(again->m_MeasureChain.m_Current->m_Points[0].y, 6.0);
}

TEST_F(AppSettings, NumbersIgnoreTheUserLocale)
{
    const zmtest::CGermanLocale german;
    if (!german.Active())
        ZM_SKIP(MachineLacks) << "a German locale";
    auto app = Start();
    app->m_Camera[0].m_AIArea[0] = 0.25;
    app->m_Camera[0].m_ExposureEx = 0.5;
    app->SaveSettings();
    const std::string written = ReadFileBytes(IniPath(*app));
    EXPECT_NE(written.find("AIArea.l=0.250000\n"), std::string::npos);
    EXPECT_NE(written.find("ExposureEx=0.500000\n"), std::string::npos);
    auto again = Start();
    EXPECT_EQ(again->m_Camera[0].m_AIArea[0], 0.25);
    EXPECT_EQ(again->m_Camera[0].m_ExposureEx, 0.5);
}

// Writing the calibrations into a file costs the same per key for a file of
// 100, 1,000 and 10,000 calibrations, as the run does it at start and at
// exit: the file read with its count of calibrations, every key written into
// it, the file made and read back, every key written again. The cost is the
// names compared, a few per key: the slots the name indexes look at and the
// names of the file compared with a name looked for. A key looked for through
// the lines of its section, or an index that probes from the same slot for
// every name, compares more names with every key added. Each key found
// compares at least its own name, which holds the count from below: a
// look-up that compares names without counting fails at once, on the
// smallest file.
TEST(SettingsFileCost, EachCalibrationKeyWrittenCostsAFewNameComparisons)
{
    constexpr size_t kKeysPerCalibration = 22;
    constexpr size_t kComparisonsPerKey = 6;
    CZurazuzApp app;
    for (const size_t count : {size_t(100), size_t(1000), size_t(10000)}) {
        CProfileFile profile;
        profile.Parse("[ Scale ]\nm_ScaleCount = " + std::to_string(count) + "\n");
        app.SetSettingDefaults();
        app.ReadSettingSections(profile);
        ASSERT_EQ(size_t(app.m_ScaleChain.m_Count), count);
        app.WriteSettingSections(profile);
        CProfileFile written;
        written.Parse(profile.Serialize());
        const size_t parsed = written.NameComparisons();
        app.ReadSettingSections(written);
        app.WriteSettingSections(written);
        const size_t keys = count * kKeysPerCalibration;
        // Every key of the file read back is found once read and once written.
        ASSERT_GE(written.NameComparisons() - parsed, 2 * keys)
            << count << " calibrations read back and written: keys found without a name compared";
        ASSERT_LE(profile.NameComparisons(), kComparisonsPerKey * keys) << count << " calibrations, written once";
        ASSERT_LE(written.NameComparisons(), kComparisonsPerKey * keys) << count << " calibrations, read back and written";
    }
}

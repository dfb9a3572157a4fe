// A camera model's stored image settings and the settings-export file: the
// defaults a new model starts with, what the two writers store and the
// readers give back, and the export file's text, reading and sending.
#include "app/ModelSettings.h"

#include "app/SettingSections.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "platform/KeyStore.h"
#include "platform/PrivateProfile.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/GermanLocale.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/SimCameras.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

using namespace zmtest;

namespace {

// Kinds 1 to 141, '?' where the board decides.
constexpr char kDefaultPhases[] =
    "333333?1333333333333"
    "33333333333302222023"
    "202222222202?3033323"
    "32333333033333220222"
    "32230030003320023222"
    "20333133220311202312"
    "20222031333333333333"
    "3";

// A camera record with every stored setting away from its default.
void FillSettings(CCameraContext& camera)
{
    // A negative number shows that the sign survives the trip through the store's unsigned 32-bit
    // values and through the export file.
    camera.m_Brightness = -255;
    camera.m_Contrast = 2;
    camera.m_Hue = 3;
    camera.m_Saturation = 4;
    camera.m_Sharpness = 5;
    camera.m_Gamma = 60;
    camera.m_BayerRGain = 120;
    camera.m_BayerGGain = 130;
    camera.m_BayerBGain = 140;
    camera.m_BayerMode = 2;
    camera.m_BayerAutoWB = 1;
    camera.m_MirrorV = 0;
    camera.m_MirrorH = 1;
    camera.m_GlobalGain = 77;
    camera.m_ColorGain[0] = 11;
    camera.m_ColorGain[1] = 12;
    camera.m_ColorGain[2] = 13;
    camera.m_ColorGain[3] = 14;
    camera.m_Exposure = 1500;
    // 0.125 is exact in binary, so the tests can compare it with EXPECT_EQ after it has been
    // stored and read.
    camera.m_ExposureEx = 0.125;
    camera.m_GlobalResetMode = 1;
    camera.m_HdrMode = 2;
}

// The names of the values a key holds, read from the file's section.
std::vector<std::u16string> ValueNames(const std::string& path, const std::u16string& key)
{
    CProfileFile file;
    file.Load(path);
    std::vector<std::u16string> names;
    // The result follows the order of this list, not that of the file, so expected lists must name
    // their values in the same order. A value whose name is missing here goes unnoticed.
    for (const char16_t* name : {u"Brightness", u"Contrast", u"Hue", u"Saturation", u"Sharpness", u"Gamma", u"R_Gain",
                                 u"G_Gain", u"B_Gain", u"BayerMode", u"Global", u"ColorG1", u"ColorR", u"ColorB",
                                 u"ColorG2", u"Exposure", u"GlobalReset", u"GainMode", u"V_Mirror", u"H_Mirror",
                                 u"AutoIris", u"ExposureEx"}) {
        std::u16string value;
        if (file.Find(key, name, value))
            names.push_back(name);
    }
    return names;
}

// Keeps the calls whose name starts with "Set", in the order they were made. Getters that the code
// under test uses to learn ranges and defaults drop out, so the lists compare what the camera was
// told.
std::vector<std::string> SetCalls(const CCallRecorder& recorder)
{
    std::vector<std::string> calls;
    for (const std::string& call : recorder.Calls()) {
        if (call.rfind("Set", 0) == 0)
            calls.push_back(call);
    }
    return calls;
}

// Each test gets a fixture object and so a folder of its own, which keeps the stored keys of one
// test out of the next.
class ModelSettings : public ::testing::Test {
protected:
    std::string StorePath() const { return m_Folder / "UserKeys.ini"; }

    CTempFolder m_Folder;
};

TEST_F(ModelSettings, EveryKindStartsWithItsBayerPhase)
{
    for (int32_t kind = 1; kind <= 141; ++kind) {
        // Kind 1 is the first character. The two '?' stand at kinds 7 and 53, for which the kind
        // alone gives -1 and DefaultBayerPhase has to ask the board.
        const char expected = kDefaultPhases[kind - 1];
        EXPECT_EQ(DefaultBayerPhaseOfKind(kind), expected == '?' ? -1 : expected - '0') << "kind " << kind;
    }
    // Numbers outside the table, below it or above it, get phase 3.
    EXPECT_EQ(DefaultBayerPhaseOfKind(0), 3);
    EXPECT_EQ(DefaultBayerPhaseOfKind(200), 3);

    // Kind 7 by the FPGA version of its board record, kind 53 by its 16-bit
    // FPGA version.
    struct BOARDCASE {
        int32_t kind;
        uint32_t high, low;  // registers 28 (kind 7) or 17 and 16 (kind 53)
        int32_t phase;
    };
    // The two kinds turn in opposite directions: kind 7 gives 2 at version 52 and 1 at 51, while
    // kind 53 gives 2 at 0x1312 and 1 at 0x1313. A kind 53 board that reads as version 0 therefore
    // falls on the side of phase 2.
    for (const BOARDCASE& c : {BOARDCASE{7, 0, 52, 2}, BOARDCASE{7, 0, 51, 1}, BOARDCASE{53, 0x13, 0x12, 2},
                               BOARDCASE{53, 0x13, 0x13, 1}, BOARDCASE{53, 0, 0, 2}}) {
        CCameraContext camera;
        if (c.kind == 7) {
            InstallSimUsb2(camera, c.kind)->fpga.Write(28, c.low);
        } else {
            CSimJ5Camera* sim = InstallSimJ5(camera, c.kind);
            sim->fpga.Write(17, c.high);
            sim->fpga.Write(16, c.low);
        }
        EXPECT_EQ(DefaultBayerPhase(camera), c.phase) << c.kind << " " << c.high << " " << c.low;
    }
    CCameraContext unread;
    unread.m_Kind = CAMKIND_RH24_KEZ;  // no camera object: the board cannot be read
    // The caller still gets a usable phase, not the -1 that marks an undecided kind in
    // DefaultBayerPhaseOfKind.
    EXPECT_EQ(DefaultBayerPhase(unread), 1);
}

TEST_F(ModelSettings, KeysByModelAndOneOfItsOwnForEveryKindWithoutAModelRow)
{
    EXPECT_EQ(ModelSettingsKey(CAMKIND_DIRECTSHOW), u"Software\\Zorvik\\RadUvaSdk");
    // The kind number is padded to three digits, so 60 becomes Kind060.
    EXPECT_EQ(ModelSettingsKey(60), u"Software\\Zorvik\\Kind060");
    EXPECT_EQ(ModelSettingsKey(100), u"Software\\Zorvik\\Kind100");
    EXPECT_EQ(ModelSettingsKey(141), u"Software\\Zorvik\\Kind141");
    // For these kinds just the common prefix is checked; the rest of the key may be a model name
    // or a number.
    for (int32_t kind = 2; kind < 32; ++kind)
        EXPECT_EQ(ModelSettingsKey(kind).rfind(u"Software\\Zorvik\\", 0), 0u) << kind;
}

TEST_F(ModelSettings, EachWriterStoresItsValuesAndAFreshStoreGivesThemBack)
{
    struct WRITERCASE {
        int32_t kind;
        SETTINGSOWNER owner;
        std::vector<std::u16string> gain;
    };
    const std::vector<std::u16string> hostGain = {u"Global",   u"ColorG1",     u"ColorR",   u"ColorB",
                                                  u"ColorG2",  u"Exposure",    u"GlobalReset", u"GainMode",
                                                  u"V_Mirror", u"H_Mirror",    u"AutoIris", u"ExposureEx"};
    // The J5 kind of this table stores no GainMode, so its expected list is the host's without
    // that name. The order of the others must stay, because the vectors are compared element by
    // element.
    std::vector<std::u16string> kind24Gain = hostGain;
    kind24Gain.erase(std::find(kind24Gain.begin(), kind24Gain.end(), u"GainMode"));
    const std::vector<std::u16string> dialogGain = {u"Global",   u"ColorG1",  u"ColorR",  u"ColorB",  u"ColorG2",
                                                    u"Exposure", u"V_Mirror", u"H_Mirror", u"AutoIris"};
    for (const WRITERCASE& c : {WRITERCASE{CAMKIND_Y42REDE, SETTINGSOWNER::Host, hostGain},
                                WRITERCASE{CAMKIND_KN58_J5, SETTINGSOWNER::Host, kind24Gain},
                                WRITERCASE{CAMKIND_DIRECTSHOW, SETTINGSOWNER::Dialog, dialogGain}}) {
        CTempFolder folder;
        const std::string path = folder / "UserKeys.ini";
        CCameraContext written;
        written.m_Kind = c.kind;
        FillSettings(written);
        CKeyStore store(path);
        // The answer is a sum of bits, 1 for the Filter sub-key and 2 for the Gain sub-key, so 3
        // means both were written. ReadModelSettings answers in the same way.
        ASSERT_EQ(WriteModelSettings(store, written, c.owner), 3) << c.kind;
        const std::u16string model = ModelSettingsKey(c.kind);
        // The ten are the names from Brightness to BayerMode in ValueNames. Both mirrors and
        // AutoIris are stored under Gain, unlike in the export file, where they belong to the
        // Filter section.
        EXPECT_EQ(ValueNames(path, model + u"\\Filter").size(), 10u) << c.kind;
        EXPECT_EQ(ValueNames(path, model + u"\\Gain"), c.gain) << c.kind;

        // A fresh record and a second CKeyStore on the same path make sure that the values come
        // from the file and not from memory. No camera object is installed; the kind is enough to
        // find the key.
        CCameraContext read;
        read.m_Kind = c.kind;
        ASSERT_EQ(ReadModelSettings(CKeyStore(path), read, c.owner), 3) << c.kind;
        EXPECT_EQ(read.m_Brightness, -255);
        EXPECT_EQ(read.m_Gamma, 60);
        EXPECT_EQ(read.m_BayerBGain, 140);
        EXPECT_EQ(read.m_BayerMode, 2);
        EXPECT_EQ(read.m_BayerAutoWB, 0) << "the stored request is never read";
        EXPECT_EQ(read.m_MirrorH, 1);
        EXPECT_EQ(read.m_GlobalGain, 77);
        EXPECT_EQ(read.m_ColorGain[3], 14);
        EXPECT_EQ(read.m_Exposure, 1500);
        const bool host = c.owner == SETTINGSOWNER::Host;
        // The dialog's writer stores neither seconds nor reset mode, so after its round trip these
        // members still have the record's initial zeros.
        EXPECT_EQ(read.m_ExposureEx, host ? 0.125 : 0.0) << c.kind;
        EXPECT_EQ(read.m_GlobalResetMode, host ? 1 : 0) << c.kind;
        // m_HdrMode travels under the name GainMode, which the J5 kind lacks; it stays 0 there
        // even for the host.
        EXPECT_EQ(read.m_HdrMode, host && c.kind != CAMKIND_KN58_J5 ? 2 : 0) << c.kind;
    }
}

TEST_F(ModelSettings, ReadersAnswerBySubKeyAndFallBackToDefaultsOnlyWhenNothingWasRead)
{
    struct READCASE {
        bool filter, gain;
        int32_t answer;
    };
    // The expected answer is again the sum of the bits: filter alone 1, gain alone 2, both 3,
    // neither 0.
    for (const READCASE& c : {READCASE{false, false, 0}, READCASE{true, false, 1}, READCASE{false, true, 2},
                              READCASE{true, true, 3}}) {
        CTempFolder folder;
        const std::string path = folder / "UserKeys.ini";
        CCameraContext stored;
        stored.m_Kind = 100;
        FillSettings(stored);
        CKeyStore store(path);
        ASSERT_TRUE(WriteModelSettings(store, stored, SETTINGSOWNER::Dialog));
        // Keep only the sub-keys of the case.
        CProfileFile file;
        file.Load(path);
        const std::u16string model = ModelSettingsKey(100);
        // A null value name removes the whole section, as in the Windows profile functions. Both
        // sub-keys are written first and then cut away, so what remains has the writer's own form.
        if (!c.filter)
            file.WriteString((model + u"\\Filter").c_str(), nullptr, nullptr);
        if (!c.gain)
            file.WriteString((model + u"\\Gain").c_str(), nullptr, nullptr);
        // Without this section the case with neither sub-key would test a missing model instead of
        // a model that has no image settings.
        file.AddSection(model + u"\\Size_00");  // the model key stays
        ASSERT_TRUE(file.Save());

        CCameraContext camera;
        InstallUsb2(camera, 100);
        // These four differ from both the stored values and the defaults, so the checks can tell a
        // value that was read, defaulted or left alone. The mirror's 5 is also outside its range
        // of 0 to 1.
        camera.m_Brightness = 7;
        camera.m_GlobalGain = 8;
        camera.m_MirrorV = 5;
        camera.m_Exposure = 6;
        EXPECT_EQ(ReadModelSettings(CKeyStore(path), camera, SETTINGSOWNER::Dialog), c.answer) << c.answer;
        // With neither sub-key read, the whole set is replaced by defaults. The gain and exposure
        // come from the camera object, which is why one is installed above.
        if (c.answer == 0) {
            EXPECT_EQ(camera.m_Brightness, 0);
            EXPECT_EQ(camera.m_Gamma, 100);
            EXPECT_EQ(camera.m_BayerMode, 2) << "kind 100's phase";
            EXPECT_EQ(camera.m_MirrorV, 1);
            EXPECT_EQ(camera.m_GlobalGain, int32_t(camera.GetDefaultGlobalGain()));
            EXPECT_EQ(camera.m_Exposure, int32_t(camera.GetDefaultExposureTime()));
            continue;
        }
        // One sub-key is enough to rule out the defaults, and the half that was not read keeps its
        // current values. It is still brought within range: with the filter alone, the mirror's 5
        // becomes 1 while gain 8 and exposure 6 pass unchanged.
        EXPECT_EQ(camera.m_Brightness, c.filter ? -255 : 7) << c.answer;
        EXPECT_EQ(camera.m_GlobalGain, c.gain ? 77 : 8) << c.answer;
        EXPECT_EQ(camera.m_MirrorV, c.gain ? 0 : 1) << c.answer << ": kept, within its range";
        EXPECT_EQ(camera.m_Exposure, c.gain ? 1500 : 6) << c.answer;
    }
}

TEST_F(ModelSettings, DefaultsComeFromTheCamera)
{
    {
        // A USB3-J5 camera: mirrors and seconds from the camera.
        CCameraContext camera;
        CRecordingJ5* driver = InstallJ5(camera, 60);
        driver->SetAnswer("GetDefaultMirrorV", 1);
        driver->SetAnswer("GetDefaultMirrorH", 1);
        driver->SetAnswer("GetExposureSecDefault", 1);
        driver->SetOutput("GetExposureSecDefault", 0.25);
        // Both start away from 0 so that the checks below can see the host's defaults put them
        // back.
        camera.m_GlobalResetMode = camera.m_HdrMode = 3;
        ApplyImageSettingsDefaults(camera, SETTINGSOWNER::Host);
        EXPECT_EQ(camera.m_MirrorV, 1);
        EXPECT_EQ(camera.m_MirrorH, 1);
        EXPECT_EQ(camera.m_ExposureEx, 0.25);
        EXPECT_EQ(camera.m_GlobalResetMode, 0);
        EXPECT_EQ(camera.m_HdrMode, 0);
        // The answer 0 reports failure although the output of 0.25 set above is not withdrawn. The
        // seconds must follow the answer, or a camera without a default would pass on a leftover
        // number.
        driver->SetAnswer("GetExposureSecDefault", 0);
        ApplyImageSettingsDefaults(camera, SETTINGSOWNER::Host);
        EXPECT_EQ(camera.m_ExposureEx, 0.0) << "a camera that reports no seconds";
    }
    {
        CCameraContext camera;
        CRecordingUsb2KEZ* driver = InstallUsb2KEZ(camera, CAMKIND_Q75REDE_KEZ);
        // This driver family reports its default seconds through a differently named call than the
        // J5 one, and the defaults must reach both.
        driver->SetAnswer("GetExposureSecondsDefault", 1);
        driver->SetOutput("GetExposureSecondsDefault", 2.5);
        ApplyImageSettingsDefaults(camera, SETTINGSOWNER::Host);
        EXPECT_EQ(camera.m_ExposureEx, 2.5);
        EXPECT_EQ(camera.m_MirrorV, 0);
        // 4.0 is neither the old value nor the driver's 2.5, so an overwrite from either side
        // would show.
        camera.m_ExposureEx = 4.0;
        ApplyImageSettingsDefaults(camera, SETTINGSOWNER::Dialog);
        EXPECT_EQ(camera.m_ExposureEx, 4.0) << "only the host keeps seconds";
    }
    // No driver is installed, so the mirrors are decided by the kind alone. Kind 102 is the one in
    // this list whose horizontal mirror starts on.
    for (int32_t kind : {22, 33, 102, 120, 124}) {
        CCameraContext camera;
        camera.m_Kind = kind;
        EXPECT_EQ(DefaultMirrorV(camera), 0) << kind;
        EXPECT_EQ(DefaultMirrorH(camera), kind == 102 ? 1 : 0) << kind;
    }
    // Kinds 119 and 125 are the direct neighbours of 120 and 124 above and mark where the other
    // default begins.
    for (int32_t kind : {1, 3, 100, 119, 125, 141}) {
        CCameraContext camera;
        camera.m_Kind = kind;
        EXPECT_EQ(DefaultMirrorV(camera), 1) << kind;
        EXPECT_EQ(DefaultMirrorH(camera), 0) << kind;
    }
}

// Colour gains keep within the channel's range, whether stored or defaulted
// (300 is 255 on a 0-255 channel, not its low 8 bits).
TEST_F(ModelSettings, ColourGainsKeepWithinTheChannelsRange)
{
    CKeyStore store(StorePath());
    // uint32_t(-4) is stored as 0xFFFFFFFC. The reader has to take it as signed again before it
    // limits it; read as unsigned it would end at the channel's maximum instead of its minimum.
    ASSERT_TRUE(store.Write({{ModelSettingsKey(100) + u"\\Gain",
                              {KEYVALUE::Dword(u"ColorG1", 300), KEYVALUE::Dword(u"ColorR", uint32_t(-4)),
                               KEYVALUE::Dword(u"ColorB", 40)}}}));
    CCameraContext camera;
    InstallUsb2(camera, 100);
    // The answer is 2 because the Filter sub-key was never written.
    ASSERT_EQ(ReadModelSettings(CKeyStore(StorePath()), camera, SETTINGSOWNER::Dialog), 2);
    // Makes sure 40 lies inside the range, so that the blue check below shows a value passing
    // unchanged. G1's 300 must end at the maximum; its low 8 bits would be 44.
    ASSERT_GT(camera.GetColorGainMaxG1(), 40u);
    EXPECT_EQ(camera.m_ColorGain[0], int32_t(camera.GetColorGainMaxG1()));
    EXPECT_EQ(camera.m_ColorGain[1], int32_t(camera.GetColorGainMinR()));
    EXPECT_EQ(camera.m_ColorGain[2], 40);

    // A camera that gives no range keeps its gains within 0-255.
    ASSERT_TRUE(store.Write({{ModelSettingsKey(CAMKIND_DIRECTSHOW) + u"\\Gain",
                              {KEYVALUE::Dword(u"ColorG1", 300), KEYVALUE::Dword(u"ColorR", uint32_t(-4))}}}));
    CCameraContext rangeless;
    rangeless.m_Kind = CAMKIND_DIRECTSHOW;
    // A maximum not above the minimum is how a missing range shows. If this kind ever gained a
    // range, the checks below would no longer test the 0 to 255 fallback, so the test stops here.
    ASSERT_LE(rangeless.GetColorGainMaxG1(), rangeless.GetColorGainMinG1());
    ASSERT_EQ(ReadModelSettings(CKeyStore(StorePath()), rangeless, SETTINGSOWNER::Dialog), 2);
    EXPECT_EQ(rangeless.m_ColorGain[0], 255);
    EXPECT_EQ(rangeless.m_ColorGain[1], 0);
}

// Values from outside reach a camera only within its ranges, and the record
// keeps what the camera was sent, whether they come from an export file or
// from the user's keys. The camera's gains go to 127, its exposure from 1
// to 8191; a value that is not a number keeps the setting.
TEST_F(ModelSettings, ValuesFromOutsideReachTheCameraWithinItsRangesAndTheRecordKeepsThem)
{
    // One row drives both sources: text goes into the export file and dword into the keys. The
    // current value is what the record holds before the read, and kept is what must be there
    // afterwards.
    struct OUTSIDECASE {
        const char* what;
        const char* text;  // in the export file
        uint32_t dword;    // in the user's keys (0: not stored there)
        int32_t CCameraContext::*member;
        int32_t channel;   // a colour gain's channel, -1 for the member
        int32_t current;
        int32_t kept;
    };
    const OUTSIDECASE cases[] = {
        {"gain past the range", "300", 300, &CCameraContext::m_GlobalGain, -1, 50, 127},
        {"G1 past the range", "300", 300, nullptr, 0, 10, 127},
        {"negative red", "-4", uint32_t(-4), nullptr, 1, 10, 0},
        {"blue too wide for 32 bits", "99999999999", 0, nullptr, 2, 10, 127},
        {"second green not a number", "abc", 0, nullptr, 3, 10, 10},
        {"negative exposure", "-1", uint32_t(-1), &CCameraContext::m_Exposure, -1, 100, 1},
        {"vertical mirror past 1", "5", 5, &CCameraContext::m_MirrorV, -1, 0, 1},
        {"horizontal mirror not a number", "on", 0, &CCameraContext::m_MirrorH, -1, 1, 1},
    };
    // Returns a reference, so the same lookup sets the starting values and checks the results. A
    // row with a null member must name a channel from 0 to 3.
    const auto field = [](CCameraContext& camera, const OUTSIDECASE& c) -> int32_t& {
        return c.member ? camera.*c.member : camera.m_ColorGain[c.channel];
    };
    // Installs the simulated camera first and then puts the current values into the record, so
    // both halves of the test start from the same state.
    const auto fresh = [&](CCameraContext& camera) {
        CSimUsb3DiskCamera* sim = InstallSimUsb3Disk(camera, CAMKIND_QP32_USB3);
        for (const OUTSIDECASE& c : cases)
            field(camera, c) = c.current;
        return sim;
    };
    const std::string path = m_Folder / "outside.ini";
    // The rows of the table are spelled out again here, with the mirrors under Filter1. A changed
    // text in the table has no effect unless this file text changes too.
    WriteFileBytes(path, "[DE-Zodavi]\nVersion=1000\n"
                         "[Filter1]\nMirrorV=5\nMirrorH=on\nContrast=xyz\nBrightness=-99999999999\n"
                         "[Analog1]\nGlobalGain=300\nColorGain0=300\nColorGain1=-4\nColorGain2=99999999999\n"
                         "ColorGain3=abc\nExposure=-1\n");
    CCameraContext imported;
    CSimUsb3DiskCamera* sim = fresh(imported);
    imported.m_Contrast = 7;
    ASSERT_EQ(ReadSettingsIni(path, imported, 0, {}), 1);
    for (const OUTSIDECASE& c : cases)
        EXPECT_EQ(field(imported, c), c.kept) << c.what;
    EXPECT_EQ(imported.m_Contrast, 7) << "not a number";
    // Brightness has no camera range to stop it, so the number ends at the lowest 32-bit value.
    // Cut to its low 32 bits it would have been -1215752191.
    EXPECT_EQ(imported.m_Brightness, INT32_MIN) << "too wide for the record";
    // What the camera got: the record's values, in the camera's order
    // (G1, R, B, G2 through the model's registers).
    const std::vector<std::string> sent = SetCalls(*sim);
    // The registers do not follow the record's channel order: channel 1, red, goes to 12378 and
    // channel 2, blue, to 12376. A limited value is sent as limited, so G1's 300 arrives as 127,
    // and the unreadable G2 is sent with the 10 it had.
    const std::vector<std::string> expected = {
        "SetMirrorV(1)",          "SetMirrorH(1)",          "SetGlobalGain(127)",     "SetColorGain(12374, 127)",
        "SetColorGain(12378, 0)", "SetColorGain(12376, 127)", "SetColorGain(12380, 10)", "SetExposureTime(1)"};
    EXPECT_EQ(sent, expected) << ::testing::PrintToString(sent);

    // The user's keys with the same values store the same.
    std::vector<KEYVALUE> values;
    // Matched to the cases by index, so both lists need the same order and length.
    const char16_t* names[] = {u"Global", u"ColorG1", u"ColorR", u"ColorB", u"ColorG2", u"Exposure",
                               u"V_Mirror", u"H_Mirror"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Rows whose text cannot be a stored 32-bit number have dword 0 and are left out here and
        // in the check below.
        if (cases[i].dword)
            values.push_back(KEYVALUE::Dword(names[i], cases[i].dword));
    }
    CKeyStore store(StorePath());
    ASSERT_TRUE(store.Write({{ModelSettingsKey(CAMKIND_QP32_USB3) + u"\\Gain", values}}));
    CCameraContext stored;
    fresh(stored);
    ASSERT_EQ(ReadModelSettings(CKeyStore(StorePath()), stored, SETTINGSOWNER::Host), 2);
    for (const OUTSIDECASE& c : cases) {
        if (c.dword) {
            EXPECT_EQ(field(stored, c), c.kept) << c.what;
        }
    }
}

// The program's own settings file is read before any camera is known. What
// the user's keys do not replace once the camera is open (here they hold the
// model's filter only) reaches it within its ranges, and the record keeps
// what the camera got.
TEST_F(ModelSettings, SettingsFileValuesNoKeyReplacedReachTheOpenCameraWithinItsRanges)
{
    // The test uses an application object of its own, so the values read here do not end up in the
    // global one.
    const auto app = std::make_unique<CZurazuzApp>();
    CProfileFile settings;
    settings.Parse("[Filter1]\nMirrorV=5\nMirrorH=-2\n"
                   "[Analog1]\nGlobalGain=900\nColorGain0=300\nColorGain1=-4\nColorGain2=40\nColorGain3=99999\n"
                   "Exposure=-1\nExposureEx=nan\n");
    // No camera is installed yet, so there are no ranges to apply and the record takes the numbers
    // as written; the 900 checked below proves it.
    for (const SETTINGSECTION& section : CameraSections(*app))
        ReadSection(settings, section);
    CCameraContext& camera = app->m_Camera[0];
    ASSERT_EQ(camera.m_GlobalGain, 900) << "read as the file has it";
    CSimUsb3DiskCamera* sim = InstallSimUsb3Disk(camera, CAMKIND_QP32_USB3);
    CKeyStore store(StorePath());
    ASSERT_TRUE(
        store.Write({{ModelSettingsKey(CAMKIND_QP32_USB3) + u"\\Filter", {KEYVALUE::Dword(u"Brightness", 3)}}}));
    // The answer 1 says that just the filter came from the keys. The same call also has to bring
    // the gains, mirrors and exposure from the settings file within the camera's ranges, although
    // no key supplied them.
    ASSERT_EQ(ReadModelSettings(CKeyStore(StorePath()), camera, SETTINGSOWNER::Host), 1);

    // The values are copied when this table is built, so it has to come after ReadModelSettings.
    const struct {
        const char* what;
        int32_t value;
        int32_t kept;
    } cases[] = {
        {"gain past the range", camera.m_GlobalGain, 127},   {"G1 past the range", camera.m_ColorGain[0], 127},
        {"negative red", camera.m_ColorGain[1], 0},          {"blue within", camera.m_ColorGain[2], 40},
        {"G2 past the range", camera.m_ColorGain[3], 127},   {"negative exposure", camera.m_Exposure, 1},
        {"vertical mirror past 1", camera.m_MirrorV, 1},     {"negative horizontal mirror", camera.m_MirrorH, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.kept) << c.what;
    EXPECT_EQ(camera.m_ExposureEx, 0.0) << "no number of seconds, on a camera without seconds";
    EXPECT_EQ(camera.m_Brightness, 3);
    // Drops the calls recorded so far, so that the list holds just what SendImageSettings sends.
    sim->ClearCalls();
    SendImageSettings(camera);
    const std::vector<std::string> expected = {
        "SetMirrorV(1)",          "SetMirrorH(0)",         "SetGlobalGain(127)",     "SetColorGain(12374, 127)",
        "SetColorGain(12378, 0)", "SetColorGain(12376, 40)", "SetColorGain(12380, 127)", "SetExposureTime(1)"};
    EXPECT_EQ(SetCalls(*sim), expected) << ::testing::PrintToString(SetCalls(*sim));
}

TEST_F(ModelSettings, ExportFileTextIsTheSameUnderAGermanLocale)
{
    // German writes a decimal comma. If number formatting followed the locale, 0.25 would appear
    // as 0,250000 and the file could not be exchanged between machines.
    CGermanLocale german;
    if (!german.Active())
        ZM_SKIP(MachineLacks) << "a German locale";
    CCameraContext camera;
    FillSettings(camera);
    // 0.25 and 0.75 are exact both in binary and in the file's six decimals, so they can be
    // compared for equality after the round trip.
    camera.m_AIArea[0] = 0.25;
    camera.m_AIArea[3] = 0.75;
    camera.m_AILevel = 130;
    camera.m_Binary = 128;
    camera.m_AutoIris = 2;
    const std::string path = m_Folder / "export.ini";
    // The camera index counts from 0 but the sections count from 1, so index 1 writes Filter2 and
    // Analog2.
    ASSERT_EQ(WriteSettingsIni(path, camera, 1), 1);
    // The seconds, reset mode and HDR mode that FillSettings sets do not appear: the export file
    // does not carry them.
    EXPECT_EQ(ReadFileBytes(path), "[DE-Zodavi]\n"
                                   "Version=1000\n"
                                   "[Filter2]\n"
                                   "Brightness=-255\n"
                                   "Contrast=2\n"
                                   "Hue=3\n"
                                   "Saturation=4\n"
                                   "Sharpness=5\n"
                                   "Gamma=60\n"
                                   "Bayer.R_Gain=120\n"
                                   "Bayer.G_Gain=130\n"
                                   "Bayer.B_Gain=140\n"
                                   "Bayer.Mode=2\n"
                                   "Bayer.AutoWB=1\n"
                                   "Bayer.Area=0\n"
                                   "MirrorV=0\n"
                                   "MirrorH=1\n"
                                   "BinaryFlg=0\n"
                                   "BinaryType=0\n"
                                   "Binary=128\n"
                                   "AutoIris=2\n"
                                   "AIArea.l=0.250000\n"
                                   "AIArea.t=0.000000\n"
                                   "AIArea.r=0.000000\n"
                                   "AIArea.b=0.750000\n"
                                   "AILevel=130\n"
                                   "[Analog2]\n"
                                   "GlobalGain=77\n"
                                   "ColorGain0=11\n"
                                   "ColorGain1=12\n"
                                   "ColorGain2=13\n"
                                   "ColorGain3=14\n"
                                   "Exposure=1500\n");
    // Reading back happens while the German locale is still active, so parsing has to accept the
    // point as well.
    CCameraContext back;
    ASSERT_EQ(ReadSettingsIni(path, back, 1, {}), 1);
    EXPECT_EQ(back.m_AIArea[0], 0.25);
    EXPECT_EQ(back.m_AIArea[3], 0.75);
    EXPECT_EQ(back.m_Brightness, -255);
}

TEST_F(ModelSettings, ImportReadsTheFileThenRefreshesThenSendsInTheCamerasOrder)
{
    CCameraContext source;
    FillSettings(source);
    const std::string path = m_Folder / "export.ini";
    ASSERT_EQ(WriteSettingsIni(path, source, 0), 1);

    CCameraContext camera;
    CRecordingUsb2* driver = InstallUsb2(camera, 100);
    // These three are not in the export file, so an import has to leave them as they are.
    camera.m_ExposureEx = 9.0;
    camera.m_GlobalResetMode = 4;
    camera.m_HdrMode = 5;
    std::vector<std::string> seenAtRefresh;
    // The callback notes the calls made up to the refresh. An empty list there and a filled one
    // afterwards prove the order: read, refresh, send.
    ASSERT_EQ(ReadSettingsIni(path, camera, 0, [&] { seenAtRefresh = SetCalls(*driver); }), 1);
    EXPECT_TRUE(seenAtRefresh.empty()) << "the panels show the values before the camera gets them";
    EXPECT_EQ(camera.m_Brightness, -255);
    EXPECT_EQ(camera.m_GlobalGain, 77);
    EXPECT_EQ(camera.m_ExposureEx, 9.0);
    EXPECT_EQ(camera.m_GlobalResetMode, 4);
    EXPECT_EQ(camera.m_HdrMode, 5);
    const std::vector<std::string> sent = SetCalls(*driver);
    ASSERT_FALSE(sent.empty());
    std::vector<std::string> expected = {"SetMirrorV(0)", "SetMirrorH(1)", "SetGlobalGain(77)"};
    // The five are the four colour gains and the exposure. The size must be checked before the
    // next line takes the first three elements.
    ASSERT_GE(sent.size(), expected.size() + 5) << ::testing::PrintToString(sent);
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3), expected) << ::testing::PrintToString(sent);
    // The text stops before the closing bracket, so the call may carry further arguments after
    // 1500.
    EXPECT_EQ(sent.back().rfind("SetExposureTime(1500", 0), 0u) << ::testing::PrintToString(sent);
}

TEST_F(ModelSettings, ImportChecksTheVersionAndFallsBackToTheOtherCamerasSections)
{
    struct VERSIONCASE {
        const char* versionLine;
        int32_t answer;
    };
    // The version need not be the 1000 that the writer stores: 7 is accepted. A missing, zero or
    // non-numeric version is refused.
    for (const VERSIONCASE& c : {VERSIONCASE{"Version=7\n", 1}, VERSIONCASE{"", 0}, VERSIONCASE{"Version=0\n", 0},
                                 VERSIONCASE{"Version=abc\n", 0}}) {
        const std::string path = m_Folder / "version.ini";
        WriteFileBytes(path, std::string("[DE-Zodavi]\n") + c.versionLine + "[Filter1]\nBrightness=40\n");
        CCameraContext camera;
        CRecordingUsb2* driver = InstallUsb2(camera, 100);
        bool refreshed = false;
        EXPECT_EQ(ReadSettingsIni(path, camera, 0, [&] { refreshed = true; }), c.answer) << c.versionLine;
        // A refused file has no effect at all: the record stays as it was, the panels are not
        // refreshed and the camera is sent nothing.
        EXPECT_EQ(camera.m_Brightness, c.answer ? 40 : 0) << c.versionLine;
        EXPECT_EQ(refreshed, c.answer == 1) << c.versionLine;
        EXPECT_EQ(SetCalls(*driver).empty(), c.answer == 0) << c.versionLine;
    }
    // A file of camera 1 read for camera 2 takes camera 1's values; with
    // both cameras in it, each reads its own.
    const std::string path = m_Folder / "camera1.ini";
    WriteFileBytes(path, "[DE-Zodavi]\nVersion=1000\n[Filter1]\nBrightness=40\n[Analog1]\nGlobalGain=50\n");
    CCameraContext second;
    // Index 1 looks for Filter2 and Analog2, finds neither and takes the sections of the first
    // camera.
    ASSERT_EQ(ReadSettingsIni(path, second, 1, {}), 1);
    EXPECT_EQ(second.m_Brightness, 40);
    EXPECT_EQ(second.m_GlobalGain, 50);
    WriteFileBytes(path, "[DE-Zodavi]\nVersion=1000\n[Filter1]\nBrightness=40\n[Filter2]\nHue=9\n");
    CCameraContext both;
    ASSERT_EQ(ReadSettingsIni(path, both, 1, {}), 1);
    // Filter2 exists here but has no Brightness, and the 40 in Filter1 is not borrowed. The
    // fallback is for an absent section, not for single values.
    EXPECT_EQ(both.m_Brightness, 0);
    EXPECT_EQ(both.m_Hue, 9);
}

TEST_F(ModelSettings, AnExportThatCannotBeWrittenWholeAnswers0AndKeepsTheOldFile)
{
    const std::string path = m_Folder / "export.ini";
    // An existing file with a foreign section lets the test see both a damaged old file and a lost
    // one.
    WriteFileBytes(path, "[Notes]\nkept=1\n");
    CCameraContext camera;
    FillSettings(camera);
    {
        // 64 bytes are far less than the export needs, so the write fails partway. The block ends
        // the limit before the second, successful write.
        CFileSizeLimit limit(64);
        EXPECT_EQ(WriteSettingsIni(path, camera, 0), 0);
    }
    // The old content must be there byte for byte, so a failed export may not shorten or partly
    // overwrite the file.
    EXPECT_EQ(ReadFileBytes(path), "[Notes]\nkept=1\n");
    ASSERT_EQ(WriteSettingsIni(path, camera, 0), 1);
    const std::string text = ReadFileBytes(path);
    EXPECT_EQ(text.rfind("[Notes]\nkept=1\n", 0), 0u) << "other lines of the file stay";
}

}  // namespace

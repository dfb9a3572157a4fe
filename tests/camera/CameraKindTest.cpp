// Camera kinds: the kind tests, bit depths, frame sizes, colour type and the
// image window's mirror and subsampling lookups, over every code from -1 to
// 142. The expected lists are typed here by hand, apart from the program's.
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "tests/camera/KindLists.h"
#include "tests/support/RecordingDrivers.h"

#include <gtest/gtest.h>

using namespace zmtest;

// Kind lists are read at compile time; a malformed list does not compile.
static_assert(KindSet("3-6, 17").Has(3) && KindSet("3-6, 17").Has(6) && KindSet("3-6, 17").Has(17));
// Checks the neighbours of the range on both sides, since an off-by-one would show there first,
// and a negative code, which the sweeps below also use.
static_assert(!KindSet("3-6, 17").Has(7) && !KindSet("3-6, 17").Has(2) && !KindSet("3-6, 17").Has(-1));
// Values from the middle of two ranges in a longer list, so that membership does not rest on the
// end points alone.
static_assert(KindSet("0, 63-65, 127-129, 141").Has(64) && KindSet("0, 63-65, 127-129, 141").Has(128));
// A code beyond the last entry is out, and an empty list holds nothing, not even code 0.
static_assert(!KindSet("141").Has(142) && !KindSet("").Has(0));

namespace {

// Ties a kind test to the list of codes for which it must answer 1; for other codes it must answer
// 0. The name only serves the failure message.
struct KINDTEST {
    const char* name;
    int32_t (CCameraContext::*test)() const;
    const char* kinds;
};

// The order matters: the mirror and flip tests below take the HasHardwareMirror list as entry 7.
// New rows belong after it, or those indexes have to change too.
const KINDTEST kKindTests[] = {
    {"IsJ5Kind", &CCameraContext::IsJ5Kind, "9, 10, 13-16, 18-21, 23-31, 49-74"},
    {"IsInGaAsKind", &CCameraContext::IsInGaAsKind, "2-31, 66"},
    {"IsKEZKind", &CCameraContext::IsKEZKind, "7, 8, 11, 12, 22, 75-95"},
    {"IsUsb2InGaAsKind", &CCameraContext::IsUsb2InGaAsKind, "3-6, 17"},
    {"HasExposureControl", &CCameraContext::HasExposureControl, "3-27, 29-31, 33-128, 131-141"},
    {"HasRawImageMode", &CCameraContext::HasRawImageMode, "3-7, 11, 14, 15, 17, 22"},
    {"HasTriggerMode", &CCameraContext::HasTriggerMode,
     "3-27, 29-31, 38-42, 59, 70, 74-80, 84-99, 102, 108-110, 114-119"},
    {"HasHardwareMirror", &CCameraContext::HasHardwareMirror,
     "8, 12, 18-23, 25-31, 33-37, 51, 53, 54, 56-68, 74, 75, 77, 80-84, 91, 92, 97, 99-102, 120-124, "
     "131-139"},
    {"HasDefectMask", &CCameraContext::HasDefectMask, "3-6, 9, 10, 13-22, 24, 26, 27, 30, 31, 71"},
    {"SupportsRoi", &CCameraContext::SupportsRoi,
     "1, 3, 4, 6-8, 11-14, 18-27, 29-31, 34-37, 49-52, 54, 55, 59, 61-70, 72-84, 90-92, 96-105, "
     "120-124, 129, 131-136"},
    {"IsDiskDriveKind", &CCameraContext::IsDiskDriveKind, "131-139"},
    {"SupportsReconnectProbe", &CCameraContext::SupportsReconnectProbe, "2-24, 26-31, 33-48, 75-130"},
    {"IsBinningScaledKind", &CCameraContext::IsBinningScaledKind, "13, 18-23, 26, 27, 29-31"},
};

// Sizes as (width, height, kinds).
struct SIZECASE {
    int32_t width;
    int32_t height;
    const char* kinds;
};

// A kind without a row, such as 32, is expected to report 0 by 0. Some kinds have another default
// size than sensor size, so the two tables cannot be merged.
const SIZECASE kSensorSizes[] = {
    {640, 480, "1, 75, 102, 107, 108, 129, 135"},
    {64, 64, "2"},
    {640, 512, "3, 9, 14, 20-22, 28"},
    {320, 256, "4, 6, 10, 16"},
    {128, 128, "5, 17"},
    {1292, 1040, "7, 11"},
    {1280, 720, "8, 12"},
    {2048, 2048, "13, 24"},
    {1280, 1024, "15, 18, 19, 23, 29, 76-78, 96, 120, 121, 131, 136"},
    {2848, 2848, "25, 66"},
    {2560, 2048, "26, 27"},
    {2048, 1536, "30, 31, 59, 62, 79, 92, 98, 122, 133"},
    {2048, 1080, "33"},
    {2592, 1944, "34, 51, 68, 104"},
    {3488, 2616, "35, 81, 100"},
    {3856, 2764, "36, 82"},
    {4384, 3288, "37"},
    {656, 494, "38, 89"},
    {1360, 1024, "39, 40, 85-87, 109, 110, 115, 125, 126, 137, 140"},
    {1600, 1200, "41, 44, 55, 93, 97, 103, 105, 111, 116, 132, 138"},
    {2456, 2058, "42, 95, 117, 139"},
    {1024, 1024, "43"},
    {2336, 1752, "45, 58"},
    {3296, 2472, "46"},
    {4896, 3264, "47, 57"},
    {6576, 4384, "48, 56"},
    {4608, 3288, "49, 83"},
    {3840, 2752, "50, 52"},
    {3072, 2048, "53"},
    {1920, 1200, "54"},
    {4000, 3000, "60"},
    {2448, 2048, "61, 63, 64, 91"},
    {1936, 1096, "65"},
    {1440, 1080, "67"},
    {19568, 12588, "69"},
    {2592, 2056, "70"},
    {2160, 1280, "71"},
    {5688, 3336, "72"},
    {13272, 9176, "73"},
    {4096, 3008, "74"},
    {2560, 1920, "80, 88, 99, 113, 114, 123, 134"},
    {1280, 960, "84, 94, 118, 127, 128"},
    {1328, 1048, "90"},
    {3840, 2748, "101"},
    {248, 248, "106"},
    {2288, 1700, "112"},
    {1280, 950, "119"},
    {3664, 2748, "124"},
    {720, 480, "130"},
    {1620, 1220, "141"},
};

// Kinds that ask their J5 object for the default size. Kinds 9, 10, 13-16 and 24 are J5 cameras
// too, but have fixed sizes in the table below.
const char* const kJ5DefaultSizeKinds = "18-21, 23, 25-31, 49-74";

// Default sizes that need no object. They can be larger than the sensor: kind 1 has 5000 by 5000
// here against 640 by 480 above, and kind 24 has 4096 by 4096 against 2048 by 2048.
const SIZECASE kDefaultSizes[] = {
    {5000, 5000, "1"},
    {64, 64, "2"},
    {640, 512, "3, 9, 14, 22"},
    {320, 256, "4, 6, 10, 16"},
    {128, 128, "5, 17"},
    {1292, 1040, "7, 11"},
    {1280, 720, "8, 12"},
    {2048, 2048, "13"},
    {1280, 1024, "15, 76-78, 96, 120, 121, 131, 136"},
    {4096, 4096, "24"},
    {2048, 1080, "33"},
    {2592, 1944, "34, 80, 99, 104, 134"},
    {3488, 2616, "35, 81, 100"},
    {3856, 2764, "36, 82"},
    {4384, 3288, "37"},
    {656, 494, "38, 89"},
    {1360, 1024, "39, 40, 85-87, 109, 110, 115, 125, 126, 137, 140"},
    {1600, 1200, "41, 44, 93, 97, 103, 105, 116, 132, 138"},
    {2456, 2058, "42, 95, 117, 139"},
    {1024, 1024, "43"},
    {2336, 1752, "45"},
    {3296, 2472, "46"},
    {4896, 3264, "47"},
    {6576, 4384, "48"},
    {752, 480, "75"},
    {2048, 1536, "79, 92, 98, 122, 133"},
    {4608, 3288, "83"},
    {1280, 960, "84, 94, 118, 127, 128"},
    {2560, 2560, "88"},
    {1328, 1048, "90"},
    {2448, 2048, "91"},
    {3840, 2748, "101"},
    {640, 480, "102, 107, 108, 135"},
    {248, 248, "106"},
    {1600, 1282, "111"},
    {2288, 1700, "112"},
    {2894, 2048, "113"},
    {2894, 2060, "114"},
    {1280, 950, "119"},
    {2560, 1920, "123"},
    {3664, 2748, "124"},
    {860, 570, "129, 130"},
    {1620, 1220, "141"},
};

// Returns the first row that lists the kind, or a row of zeros when none does, which is also what
// the context must answer for such codes.
SIZECASE ExpectedSize(const SIZECASE* rows, size_t count, int32_t kind)
{
    for (size_t i = 0; i < count; ++i) {
        if (In(rows[i].kinds, kind))
            return rows[i];
    }
    return {0, 0, ""};
}

}  // namespace

TEST(CameraKind, EveryKindTestAnswersItsListOverAllCodes)
{
    // One context serves the whole sweep, since these tests depend on m_Kind alone and need no
    // driver object.
    CCameraContext context;
    for (const KINDTEST& test : kKindTests) {
        for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
            context.m_Kind = kind;
            // The kind tests return an integer, and the comparison insists on exactly 1 or 0, not
            // merely on a nonzero value.
            EXPECT_EQ((context.*test.test)(), In(test.kinds, kind) ? 1 : 0) << test.name << " kind " << kind;
        }
    }
}

TEST(CameraKind, FamiliesFollowTheKindTable)
{
    // The lists do not overlap, so the search below needs no early exit.
    const struct {
        CAMFAMILY family;
        const char* kinds;
    } families[] = {
        {CAMFAMILY::DirectShow, "1"},
        {CAMFAMILY::Roic, "2"},
        {CAMFAMILY::Usb2, "3-8, 11, 12, 17, 22, 75-130"},
        {CAMFAMILY::J5, "9, 10, 13-16, 18-21, 23-31, 49-74"},
        {CAMFAMILY::Usb3Disk, "33-48"},
        {CAMFAMILY::DiskDrive, "131-139"},
    };
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        // Stays None for codes in no list. That includes 140 and 141, which do have sensor sizes
        // and exposure control but no family.
        CAMFAMILY expected = CAMFAMILY::None;
        for (const auto& row : families) {
            if (In(row.kinds, kind))
                expected = row.family;
        }
        EXPECT_EQ(CamKind::FamilyOf(kind), expected) << "kind " << kind;
    }
}

// Samples names across the range of codes. If an insertion or removal shifts the numbering, the
// next sampled name after it fails. The numeric lists in these tests depend on the codes staying
// fixed.
TEST(CameraKind, KindNamesKeepTheirCodes)
{
    EXPECT_EQ(CAMKIND_DIRECTSHOW, 1);
    EXPECT_EQ(CAMKIND_Q75REDE_KEZ, 22);
    EXPECT_EQ(CAMKIND_RESERVED32, 32);
    EXPECT_EQ(CAMKIND_NH47_USB3, 48);
    EXPECT_EQ(CAMKIND_IMX535_J5, 74);
    EXPECT_EQ(CAMKIND_HN79_KEZ, 95);
    EXPECT_EQ(CAMKIND_HN36, 128);
    EXPECT_EQ(CAMKIND_RU63ORE, 130);
    EXPECT_EQ(CAMKIND_DISKDRIVE9, 139);
    EXPECT_EQ(CAMKIND_EXT141, 141);
}

TEST(CameraKind, SensorBitDepthByKind)
{
    const struct {
        int32_t bits;
        const char* kinds;
    } depths[] = {
        {16, "9, 10, 14, 16, 57, 58"},
        {14, "4-6, 17, 28, 56, 71"},
        {13, "15"},
        {12, "2, 3, 7, 8, 11-13, 18-27, 29-31, 34-37, 49-55, 59-70, 72-74, 78, 80-84, 90-92, 99-101"},
    };
    CCameraContext context;
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        // Ten bits is the answer for each code outside the table, including those that are no
        // camera, such as -1 and 142.
        int32_t expected = 10;
        for (const auto& row : depths) {
            if (In(row.kinds, kind))
                expected = row.bits;
        }
        context.m_Kind = kind;
        EXPECT_EQ(context.GetSensorBitDepth(), expected) << "kind " << kind;
    }
}

TEST(CameraKind, SensorSizeByKind)
{
    CCameraContext context;
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        const SIZECASE expected = ExpectedSize(kSensorSizes, std::size(kSensorSizes), kind);
        context.m_Kind = kind;
        EXPECT_EQ(context.GetSensorWidth(), expected.width) << "kind " << kind;
        EXPECT_EQ(context.GetSensorHeight(), expected.height) << "kind " << kind;
    }
}

TEST(CameraKind, DefaultSizeByKindAndFromTheJ5Object)
{
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        // A fresh context for each kind, because a J5 object installed for one kind must not be
        // there when the next is asked without one.
        CCameraContext context;
        context.m_Kind = kind;
        if (In(kJ5DefaultSizeKinds, kind)) {
            // Without its object the kind has no size to report.
            EXPECT_EQ(context.GetDefaultWidth(), 0) << "kind " << kind;
            CRecordingJ5* j5 = InstallJ5(context, kind);
            // Answers that differ by kind and between width and height, for example 3018 and 2018
            // for kind 18, so swapped or stale values cannot pass.
            j5->SetAnswer("GetMaxWidth", 3000 + kind);
            j5->SetAnswer("GetMaxHeight", 2000 + kind);
            EXPECT_EQ(context.GetDefaultWidth(), 3000 + kind) << "kind " << kind;
            EXPECT_EQ(context.GetDefaultHeight(), 2000 + kind) << "kind " << kind;
            continue;
        }
        const SIZECASE expected = ExpectedSize(kDefaultSizes, std::size(kDefaultSizes), kind);
        EXPECT_EQ(context.GetDefaultWidth(), expected.width) << "kind " << kind;
        EXPECT_EQ(context.GetDefaultHeight(), expected.height) << "kind " << kind;
    }
}

TEST(CameraKind, TemperatureSensorFixedOrAskedOfTheJ5Object)
{
    // These kinds answer 1 from the kind alone, with no object installed.
    const char* const fixed = "14, 16, 18-23, 26, 27, 29-31";
    // These answer 0 as long as their object is absent and follow its IsTemperatureAvailable once
    // it is installed, so the order of the two checks below matters.
    const char* const asked = "9, 10, 13, 15, 24, 25, 28, 49-74";
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CCameraContext context;
        context.m_Kind = kind;
        EXPECT_EQ(context.HasTemperatureSensor(), In(fixed, kind) ? 1 : 0) << "kind " << kind;
        if (In(asked, kind)) {
            InstallJ5(context, kind)->SetAnswer("IsTemperatureAvailable", 1);
            EXPECT_EQ(context.HasTemperatureSensor(), 1) << "kind " << kind;
        }
    }
}

TEST(CameraKind, HardwareMirrorLookupsNeedTheSettingAndTheKind)
{
    // The horizontal list is not the vertical one: 34, 37, 60, 83, 97, 99 and 120-124 mirror only
    // vertically, and 69 only horizontally.
    const char* const mirrorH =
        "8, 12, 18-23, 25-31, 33, 35, 36, 51, 53, 54, 56-59, 61-69, 74, 75, 77, 80-82, 84, 91, 92, "
        "100-102, 131-139";
    const char* const mirrorV = kKindTests[7].kinds;  // HasHardwareMirror
    CCameraContext context;
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        context.m_Kind = kind;
        // With both settings off, no kind may report a hardware mirror, whatever it is capable of.
        context.m_MirrorH = 0;
        context.m_MirrorV = 0;
        EXPECT_EQ(context.GetHardwareMirrorH(), 0) << "kind " << kind;
        EXPECT_EQ(context.GetHardwareMirrorV(), 0) << "kind " << kind;
        context.m_MirrorH = 1;
        context.m_MirrorV = 1;
        EXPECT_EQ(context.GetHardwareMirrorH(), In(mirrorH, kind) ? 1 : 0) << "kind " << kind;
        EXPECT_EQ(context.GetHardwareMirrorV(), In(mirrorV, kind) ? 1 : 0) << "kind " << kind;
    }
}

TEST(CameraKind, SoftwareFlipFollowsMirrorSettingAndKind)
{
    // For these kinds the setting works the other way round: the image is flipped in software
    // while the mirror is off and left alone while it is on.
    const char* const invertedKinds = "5, 9, 10, 17";
    // Adds 88 and 111-114 to the inverted kinds. Those five need no software flip in either
    // setting, although they are not in the hardware mirror list.
    const char* const noFlipWithMirror = "5, 9, 10, 17, 88, 111-114";
    const char* const hardwareMirror = kKindTests[7].kinds;
    CCameraContext context;
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        context.m_Kind = kind;
        context.m_MirrorV = 0;
        EXPECT_EQ(context.NeedSoftwareFlipV(), In(invertedKinds, kind) ? 1 : 0) << "kind " << kind;
        context.m_MirrorV = 1;
        // With the mirror on, a kind in the hardware list has the camera do the flip; doing it
        // again in software would undo it.
        const bool none = In(noFlipWithMirror, kind) || In(hardwareMirror, kind);
        EXPECT_EQ(context.NeedSoftwareFlipV(), none ? 0 : 1) << "kind " << kind;
    }
}

TEST(CameraKind, SoftwareSubsampleBeyondTheCamerasOwnLevels)
{
    // Hardware subsampling level H and binning level B; kind 74's B comes
    // from its object's sensor mode (set to 2 here).
    const struct {
        // Highest level the camera subsamples by itself; software has to take over for a setting
        // that needs more.
        int32_t h;
        // The same limit for binning, kept apart because most rows here subsample in hardware but
        // do not bin.
        int32_t b;
        const char* kinds;
    } levels[] = {
        {4, 0, "76, 96, 97, 99"},
        {3, 0, "34-37, 49-52, 55, 79-83, 98, 100, 101"},
        {2, 2, "25-27, 30, 31, 74"},
        {2, 0, "18-22, 59, 61-64, 66-68, 77, 84, 91, 92, 103-105"},
    };
    // SubSample value and the level it needs: 1, 2, 3 subsample; 17-19 bin.
    const struct {
        int32_t subSample;
        bool binning;
        int32_t needs;
    } settings[] = {{1, false, 2}, {2, false, 3}, {3, false, 4}, {17, true, 2}, {18, true, 3}, {19, true, 4}};

    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CCameraContext context;
        context.m_Kind = kind;
        // Kind 74 bins only in one sensor mode, so it needs an object that reports that mode
        // before it can match its row.
        if (kind == CAMKIND_IMX535_J5)
            InstallJ5(context, kind)->SetAnswer("GetSensorModeCode", 2);
        // A kind in no row has level 0 for both, so all six settings need software.
        int32_t h = 0;
        int32_t b = 0;
        for (const auto& row : levels) {
            if (In(row.kinds, kind)) {
                h = row.h;
                b = row.b;
            }
        }
        for (const auto& s : settings) {
            context.m_SubSample = s.subSample;
            // Kind 34 has h = 3 and b = 0: SubSample 2 needs 3 and stays in the camera, 3 needs 4
            // and goes to software, and 17 needs binning level 2 and goes to software as well.
            const int32_t have = s.binning ? b : h;
            EXPECT_EQ(context.NeedSoftwareSubsample(), have < s.needs ? 1 : 0)
                << "kind " << kind << " SubSample " << s.subSample;
        }
        // Values next to the two valid ranges, and a negative one, request no reduction, so no
        // kind may ask for software work.
        for (int32_t other : {0, 4, 16, 20, -1}) {
            context.m_SubSample = other;
            EXPECT_EQ(context.NeedSoftwareSubsample(), 0) << "kind " << kind << " SubSample " << other;
        }
    }
}

TEST(CameraKind, Imx535BinsInHardwareOnlyInItsBinningSensorMode)
{
    CCameraContext context;
    CRecordingJ5* j5 = InstallJ5(context, CAMKIND_IMX535_J5);
    // The lowest binning setting, which needs level 2.
    context.m_SubSample = 17;
    j5->SetAnswer("GetSensorModeCode", 0);
    EXPECT_EQ(context.NeedSoftwareSubsample(), 1);
    // The same context changes its answer as soon as the mode does, so the mode must be asked on
    // each call and not remembered.
    j5->SetAnswer("GetSensorModeCode", 2);
    EXPECT_EQ(context.NeedSoftwareSubsample(), 0);
}

// ---- colour type ----------------------------------------------------------------

TEST(CameraKindColorType, BoardKindsReadTheBoardByteAndJ5KindsTheEeprom)
{
    // Addresses appear in decimal: 7856 is 0x1EB0 in the board memory and 4144 is 0x1030 in the
    // EEPROM. Kind 66 is the case to watch, since it counts as InGaAs and yet must take the J5
    // route.
    const struct {
        int32_t kind;
        const char* read;
    } cases[] = {
        {3, "ReadRegister16(7856)"},     // USB2 InGaAs board
        {7, "ReadRegister16(7856)"},     // KEZ
        {22, "ReadRegister16(7856)"},
        {85, "ReadRegister16(7856)"},
        {9, "ReadEeprom(4144)"},         // USB3-J5
        {66, "ReadEeprom(4144)"},        // InGaAs but USB3-J5
    };
    for (const auto& c : cases) {
        CCameraContext context;
        // The casts give both branches the common recorder type, so the rest of the loop works for
        // either object.
        CCallRecorder* recorder = CamKind::IsJ5Kind(c.kind)
                                      ? static_cast<CCallRecorder*>(InstallJ5(context, c.kind))
                                      : static_cast<CCallRecorder*>(InstallUsb2KEZ(context, c.kind));
        // The answer is the success of the read and the output is the byte it delivers; here both
        // happen to be 1.
        recorder->SetAnswer(CamKind::IsJ5Kind(c.kind) ? "ReadEeprom" : "ReadRegister16", 1);
        recorder->SetOutput(CamKind::IsJ5Kind(c.kind) ? "ReadEeprom" : "ReadRegister16", 1);
        EXPECT_EQ(context.GetColorType(), 1) << "kind " << c.kind;
        // Colour type 1 means monochrome.
        EXPECT_EQ(context.IsMonochromeSensor(), 1) << "kind " << c.kind;
        ASSERT_FALSE(recorder->Calls().empty());
        EXPECT_EQ(recorder->LastCall(), c.read) << "kind " << c.kind;
    }
}

TEST(CameraKindColorType, PlainUsb2KindsReadPortFive)
{
    // These kinds take the colour type from an I/O port, not from board memory.
    for (int32_t kind : {96, 110, 122, 125, 130}) {
        CCameraContext context;
        CRecordingUsb2* usb2 = InstallUsb2(context, kind);
        usb2->SetAnswer("ReadIoPort", 1);
        // Type 2 is a colour sensor, so the monochrome question is answered with a definite 0 and
        // not with -1 for unknown.
        usb2->SetOutput("ReadIoPort", 2);
        EXPECT_EQ(context.GetColorType(), 2) << "kind " << kind;
        EXPECT_EQ(context.IsMonochromeSensor(), 0) << "kind " << kind;
        EXPECT_EQ(usb2->LastCall(), "ReadIoPort(5)");
    }
}

TEST(CameraKindColorType, UnknownWithoutByteOrOnFailure)
{
    // Kinds without a colour-type byte, with the family's object present.
    for (int32_t kind : {-1, 0, 1, 2, 32, 33, 48, 123, 124, 131, 141, 142}) {
        CCameraContext context;
        context.m_Kind = kind;
        // Both kinds are USB2 cameras, but have no colour-type byte. The port is set to answer
        // successfully, so -1 has to come from the kind and not from a failed read.
        if (kind == 123 || kind == 124)
            InstallUsb2(context, kind)->SetAnswer("ReadIoPort", 1);
        EXPECT_EQ(context.GetColorType(), -1) << "kind " << kind;
        EXPECT_EQ(context.IsMonochromeSensor(), -1) << "kind " << kind;
        // Unknown must be decided before any access to the camera. Kinds for which no recording
        // object was installed are skipped.
        if (CCallRecorder* recorder = InstalledRecorder(context)) {
            EXPECT_TRUE(recorder->Calls().empty()) << "kind " << kind;
        }
    }

    // A failed read, and a byte that is neither 1 nor 2.
    CCameraContext context;
    CRecordingUsb2KEZ* board = InstallUsb2KEZ(context, 7);
    // Only the output is set, not the answer, so the read counts as failed and the 1 it would
    // deliver must be ignored.
    board->SetOutput("ReadRegister16", 1);
    EXPECT_EQ(context.GetColorType(), -1);
    EXPECT_EQ(context.IsMonochromeSensor(), -1);
    board->SetAnswer("ReadRegister16", 1);
    board->SetOutput("ReadRegister16", 3);
    // GetColorType passes an unexpected byte on unchanged, while IsMonochromeSensor accepts only 1
    // and 2 and calls the rest unknown.
    EXPECT_EQ(context.GetColorType(), 3);
    EXPECT_EQ(context.IsMonochromeSensor(), -1);

    // A USB3-J5 kind without its object.
    CCameraContext bare;
    // Only the kind is set, so the lookup has to cope with the missing object and report unknown.
    bare.m_Kind = 20;
    EXPECT_EQ(bare.GetColorType(), -1);
}

// ---- bit depth of the image window's camera --------------------------------------

TEST(CameraKind, CameraBitDepthIs16WithoutThePresentDevice)
{
    CCameraContext context;
    CRecordingUsb2* usb2 = InstallUsb2(context, 99);  // 12-bit sensor
    // An index other than 0, so that the recorded call proves the context asks about its current
    // device.
    context.m_Device = 3;
    // The object has not been told to report the device as present, so the depth is 16 in place of
    // the sensor's 12.
    EXPECT_EQ(context.GetCameraBitDepth(), 16);
    EXPECT_EQ(usb2->LastCall(), "IsDevicePresent(3)");
    usb2->SetAnswer("IsDevicePresent", 1);
    EXPECT_EQ(context.GetCameraBitDepth(), 12);

    CCameraContext video;
    video.m_Kind = CAMKIND_DIRECTSHOW;
    // For DirectShow, presence comes from the name table: entry 1 is still empty, giving 16, and
    // one character in it is enough to give the kind's 10 bits.
    video.m_Device = 1;
    EXPECT_EQ(video.GetCameraBitDepth(), 16);
    video.m_DeviceNames[1][0] = u'C';
    EXPECT_EQ(video.GetCameraBitDepth(), 10);
    // The index must be checked against the table before a name is read; out of range counts as
    // absent.
    video.m_Device = 10;  // beyond the name table
    EXPECT_EQ(video.GetCameraBitDepth(), 16);

    CCameraContext roic;
    // Two boards make indexes 0 and 1 present, so device 1 gets the 12 bits of kind 2 and device
    // 2, the first one past the end, gets 16.
    InstallRoic(roic)->m_BoardCount = 2;
    roic.m_Device = 1;
    EXPECT_EQ(roic.GetCameraBitDepth(), 12);
    roic.m_Device = 2;
    EXPECT_EQ(roic.GetCameraBitDepth(), 16);
}

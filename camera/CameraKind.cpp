/*
 * Answers questions about a camera kind from constant tables, without touching a device or keeping
 * any state. Yes/no questions are one membership test in a KindSet; values such as bit depth or
 * frame size come from row tables that FindRow scans for the first row whose set holds the kind.
 * The lists are parsed at compile time, so a lookup costs only a few bit tests. A code that no row
 * lists, negative or too large ones included, gets a fallback: 10 bits, a 0 x 0 size or no
 * hardware reduction.
 */
#include "camera/CameraKind.h"

#include <cstddef>

namespace {

// ---- families ----------------------------------------------------------

constexpr KindSet kUsb2CameraKinds = "3-8, 11, 12, 17, 22, 75-130";
// No code stands in two of the four family sets, so the order of the tests in FamilyOf does not
// change its answer. The compiler checks each list only by itself: a kind added to a second family
// would silently go to the one tested first.
constexpr KindSet kJ5Kinds = "9, 10, 13-16, 18-21, 23-31, 49-74";
constexpr KindSet kUsb3DiskKinds = "33-48";
constexpr KindSet kDiskDriveKinds = "131-139";

// ---- capability tests --------------------------------------------------

constexpr KindSet kInGaAsKinds = "2-31, 66";
constexpr KindSet kKEZKinds = "7, 8, 11, 12, 22, 75-95";
// These are the kInGaAsKinds codes that are also in kUsb2CameraKinds but not in kKEZKinds: 7, 8,
// 11, 12 and 22 drop out, which leaves 3-6 and 17. A change to one of those sets may need a change
// here.
constexpr KindSet kUsb2InGaAsKinds = "3-6, 17";
constexpr KindSet kExposureControlKinds = "3-27, 29-31, 33-128, 131-141";
constexpr KindSet kRawImageModeKinds = "3-7, 11, 14, 15, 17, 22";
constexpr KindSet kTriggerModeKinds =
    "3-27, 29-31, 38-42, 59, 70, 74-80, 84-99, 102, 108-110, 114-119";
// Neighbouring literals are joined before the list is parsed, so the comma at the end of a line
// belongs to the data. Without it, 97 and 99-102 would fuse into 9799-102, which KindSet rejects
// at compile time.
constexpr KindSet kHardwareMirrorKinds =
    "8, 12, 18-23, 25-31, 33-37, 51, 53, 54, 56-68, 74, 75, 77, 80-84, 91, 92, 97, "
    "99-102, 120-124, 131-139";
// Not a subset of kHardwareMirrorKinds: 69 is only here, while 34, 37 and 60 are among those only
// there. One test cannot stand in for the other.
constexpr KindSet kHardwareMirrorHKinds =
    "8, 12, 18-23, 25-31, 33, 35, 36, 51, 53, 54, 56-59, 61-69, 74, 75, 77, 80-82, 84, "
    "91, 92, 100-102, 131-139";
constexpr KindSet kDefectMaskKinds = "3-6, 9, 10, 13-22, 24, 26, 27, 30, 31, 71";
constexpr KindSet kRoiKinds =
    "1, 3, 4, 6-8, 11-14, 18-27, 29-31, 34-37, 49-52, 54, 55, 59, 61-70, 72-84, 90-92, "
    "96-105, 120-124, 129, 131-136";
constexpr KindSet kReconnectProbeKinds = "2-24, 26-31, 33-48, 75-130";
constexpr KindSet kBinningScaledKinds = "13, 18-23, 26, 27, 29-31";
constexpr KindSet kFixedTemperatureKinds = "14, 16, 18-23, 26, 27, 29-31";
// Shares no kind with kFixedTemperatureKinds. Together the two cover all of kJ5Kinds plus the USB2
// kind 22, so a new J5 kind added to neither would answer false to both sensor questions.
constexpr KindSet kJ5TemperatureKinds = "9, 10, 13, 15, 24, 25, 28, 49-74";

// ---- bit depths ----------------------------------------------------------

struct BITDEPTHROW {
    int32_t bits;
    KindSet kinds;
};

constexpr BITDEPTHROW kBitDepths[] = {
    {16, "9, 10, 14, 16, 57, 58"},
    {14, "4-6, 17, 28, 56, 71"},
    {13, "15"},
    {12, "2, 3, 7, 8, 11-13, 18-27, 29-31, 34-37, 49-55, 59-70, 72-74, 78, 80-84, 90-92, "
         "99-101"},
};
// Covers every kind without a row, kind 0 and invalid codes included, so a depth of 10 does not
// prove that the kind is a known camera.
constexpr int32_t kOtherBitDepth = 10;

// ---- frame sizes -----------------------------------------------------------

struct SIZEROW {
    KINDSIZE size;
    KindSet kinds;
};

constexpr SIZEROW kSensorSizes[] = {
    {{640, 480}, "1, 75, 102, 107, 108, 129, 135"},
    {{64, 64}, "2"},
    {{640, 512}, "3, 9, 14, 20-22, 28"},
    {{320, 256}, "4, 6, 10, 16"},
    {{128, 128}, "5, 17"},
    {{1292, 1040}, "7, 11"},
    {{1280, 720}, "8, 12"},
    {{2048, 2048}, "13, 24"},
    {{1280, 1024}, "15, 18, 19, 23, 29, 76-78, 96, 120, 121, 131, 136"},
    {{2848, 2848}, "25, 66"},
    {{2560, 2048}, "26, 27"},
    {{2048, 1536}, "30, 31, 59, 62, 79, 92, 98, 122, 133"},
    {{2048, 1080}, "33"},
    {{2592, 1944}, "34, 51, 68, 104"},
    {{3488, 2616}, "35, 81, 100"},
    {{3856, 2764}, "36, 82"},
    {{4384, 3288}, "37"},
    {{656, 494}, "38, 89"},
    {{1360, 1024}, "39, 40, 85-87, 109, 110, 115, 125, 126, 137, 140"},
    {{1600, 1200}, "41, 44, 55, 93, 97, 103, 105, 111, 116, 132, 138"},
    {{2456, 2058}, "42, 95, 117, 139"},
    {{1024, 1024}, "43"},
    {{2336, 1752}, "45, 58"},
    {{3296, 2472}, "46"},
    {{4896, 3264}, "47, 57"},
    {{6576, 4384}, "48, 56"},
    {{4608, 3288}, "49, 83"},
    {{3840, 2752}, "50, 52"},
    {{3072, 2048}, "53"},
    {{1920, 1200}, "54"},
    {{4000, 3000}, "60"},
    {{2448, 2048}, "61, 63, 64, 91"},
    {{1936, 1096}, "65"},
    {{1440, 1080}, "67"},
    {{19568, 12588}, "69"},
    {{2592, 2056}, "70"},
    {{2160, 1280}, "71"},
    {{5688, 3336}, "72"},
    {{13272, 9176}, "73"},
    {{4096, 3008}, "74"},
    {{2560, 1920}, "80, 88, 99, 113, 114, 123, 134"},
    {{1280, 960}, "84, 94, 118, 127, 128"},
    {{1328, 1048}, "90"},
    {{3840, 2748}, "101"},
    {{248, 248}, "106"},
    {{2288, 1700}, "112"},
    {{1280, 950}, "119"},
    {{3664, 2748}, "124"},
    {{720, 480}, "130"},
    {{1620, 1220}, "141"},
};

constexpr KindSet kJ5DefaultSizeKinds = "18-21, 23, 25-31, 49-74";

// Differs from kSensorSizes for some kinds, so the two tables cannot be merged: kind 24 has 4096 x
// 4096 here against 2048 x 2048 there. Kinds in kJ5DefaultSizeKinds have no row here.
constexpr SIZEROW kDefaultSizes[] = {
    {{5000, 5000}, "1"},
    {{64, 64}, "2"},
    {{640, 512}, "3, 9, 14, 22"},
    {{320, 256}, "4, 6, 10, 16"},
    {{128, 128}, "5, 17"},
    {{1292, 1040}, "7, 11"},
    {{1280, 720}, "8, 12"},
    {{2048, 2048}, "13"},
    {{1280, 1024}, "15, 76-78, 96, 120, 121, 131, 136"},
    {{4096, 4096}, "24"},
    {{2048, 1080}, "33"},
    {{2592, 1944}, "34, 80, 99, 104, 134"},
    {{3488, 2616}, "35, 81, 100"},
    {{3856, 2764}, "36, 82"},
    {{4384, 3288}, "37"},
    {{656, 494}, "38, 89"},
    {{1360, 1024}, "39, 40, 85-87, 109, 110, 115, 125, 126, 137, 140"},
    {{1600, 1200}, "41, 44, 93, 97, 103, 105, 116, 132, 138"},
    {{2456, 2058}, "42, 95, 117, 139"},
    {{1024, 1024}, "43"},
    {{2336, 1752}, "45"},
    {{3296, 2472}, "46"},
    {{4896, 3264}, "47"},
    {{6576, 4384}, "48"},
    {{752, 480}, "75"},
    {{2048, 1536}, "79, 92, 98, 122, 133"},
    {{4608, 3288}, "83"},
    {{1280, 960}, "84, 94, 118, 127, 128"},
    {{2560, 2560}, "88"},
    {{1328, 1048}, "90"},
    {{2448, 2048}, "91"},
    {{3840, 2748}, "101"},
    {{640, 480}, "102, 107, 108, 135"},
    {{248, 248}, "106"},
    {{1600, 1282}, "111"},
    {{2288, 1700}, "112"},
    {{2894, 2048}, "113"},
    {{2894, 2060}, "114"},
    {{1280, 950}, "119"},
    {{2560, 1920}, "123"},
    {{3664, 2748}, "124"},
    {{860, 570}, "129, 130"},
    {{1620, 1220}, "141"},
};

// ---- hardware subsampling and binning ------------------------------------

struct REDUCTIONROW {
    KINDREDUCTION levels;
    KindSet kinds;
};

constexpr REDUCTIONROW kReductions[] = {
    {{4, 0}, "76, 96, 97, 99"},
    {{3, 0}, "34-37, 49-52, 55, 79-83, 98, 100, 101"},
    {{2, 2}, "25-27, 30, 31"},
    {{2, 0}, "18-22, 59, 61-64, 66-68, 77, 84, 91, 92, 103-105"},
    {{2, -1}, "74"},
};

// A kind listed twice in a table would get the value of the earlier row, and nothing reports the
// duplicate. The pointer leads into a constant table and stays valid for the whole run; it is null
// when no row matches, so each caller needs a fallback.
template <class Row, std::size_t N>
const Row* FindRow(const Row (&rows)[N], int32_t kind)
{
    for (const Row& row : rows) {
        if (row.kinds.Has(kind))
            return &row;
    }
    return nullptr;
}

KINDSIZE FindSize(const SIZEROW* row)
{
    return row ? row->size : KINDSIZE{0, 0};
}

}  // namespace

namespace CamKind {

CAMFAMILY FamilyOf(int32_t kind)
{
    if (kind == CAMKIND_DIRECTSHOW)
        return CAMFAMILY::DirectShow;
    if (kind == CAMKIND_QK75REDE_ROIC)
        return CAMFAMILY::Roic;
    if (kUsb2CameraKinds.Has(kind))
        return CAMFAMILY::Usb2;
    if (kJ5Kinds.Has(kind))
        return CAMFAMILY::J5;
    if (kUsb3DiskKinds.Has(kind))
        return CAMFAMILY::Usb3Disk;
    if (kDiskDriveKinds.Has(kind))
        return CAMFAMILY::DiskDrive;
    // No family does not mean no data: kinds 140 and 141 end here, yet they have frame sizes and
    // exposure control.
    return CAMFAMILY::None;
}

bool IsJ5Kind(int32_t kind) { return kJ5Kinds.Has(kind); }
bool IsInGaAsKind(int32_t kind) { return kInGaAsKinds.Has(kind); }
bool IsKEZKind(int32_t kind) { return kKEZKinds.Has(kind); }
bool IsUsb2InGaAsKind(int32_t kind) { return kUsb2InGaAsKinds.Has(kind); }
bool HasExposureControl(int32_t kind) { return kExposureControlKinds.Has(kind); }
bool HasRawImageMode(int32_t kind) { return kRawImageModeKinds.Has(kind); }
bool HasTriggerMode(int32_t kind) { return kTriggerModeKinds.Has(kind); }
bool HasHardwareMirror(int32_t kind) { return kHardwareMirrorKinds.Has(kind); }
bool HasHardwareMirrorH(int32_t kind) { return kHardwareMirrorHKinds.Has(kind); }
bool HasDefectMask(int32_t kind) { return kDefectMaskKinds.Has(kind); }
bool SupportsRoi(int32_t kind) { return kRoiKinds.Has(kind); }
bool IsDiskDriveKind(int32_t kind) { return kDiskDriveKinds.Has(kind); }
bool SupportsReconnectProbe(int32_t kind) { return kReconnectProbeKinds.Has(kind); }
bool IsBinningScaledKind(int32_t kind) { return kBinningScaledKinds.Has(kind); }
bool HasFixedTemperatureSensor(int32_t kind) { return kFixedTemperatureKinds.Has(kind); }
bool AsksJ5ForTemperatureSensor(int32_t kind) { return kJ5TemperatureKinds.Has(kind); }

int32_t GetSensorBitDepth(int32_t kind)
{
    const BITDEPTHROW* row = FindRow(kBitDepths, kind);
    return row ? row->bits : kOtherBitDepth;
}

KINDSIZE GetSensorSize(int32_t kind)
{
    return FindSize(FindRow(kSensorSizes, kind));
}

KINDSIZE GetFixedDefaultSize(int32_t kind)
{
    return FindSize(FindRow(kDefaultSizes, kind));
}

bool DefaultSizeFromJ5(int32_t kind)
{
    return kJ5DefaultSizeKinds.Has(kind);
}

KINDREDUCTION GetHardwareReduction(int32_t kind)
{
    const REDUCTIONROW* row = FindRow(kReductions, kind);
    return row ? row->levels : KINDREDUCTION{0, 0};
}

bool SubsampleNeedsSoftware(int32_t subSample, int32_t hardwareSubsample, int32_t hardwareBinning)
{
    // Kind 34, for example, has levels {3, 0}. SubSample 1 and 2 test 3 < 2 and 3 < 3, both false,
    // so the camera does them; 3 tests 3 < 4 and 17 tests 0 < 2, so those go to software.
    switch (subSample) {
    case 1: return hardwareSubsample < 2;
    case 2: return hardwareSubsample < 3;
    case 3: return hardwareSubsample < 4;
    // The binning level -1 of kind 74 has to be resolved by the caller first. Passed on as it is,
    // it makes 17, 18 and 19 all report software.
    case 17: return hardwareBinning < 2;
    case 18: return hardwareBinning < 3;
    case 19: return hardwareBinning < 4;
    default: return false;
    }
}

}  // namespace CamKind

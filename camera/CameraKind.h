#pragma once
// Camera kinds: the code that decides which driver family serves a camera,
// and the fixed per-kind facts of this layer (capability tests, bit depths,
// sensor and default frame sizes, hardware subsampling). Everything here is
// a pure function of the kind; the CCameraContext operations of the same
// names add what must be asked of the driver object.
#include <cstdint>

// The camera-kind codes. 0 means no camera (a context never opened or
// released); -1 also counts as no camera for HasSdkObject.
enum CAMKIND : int32_t {
    CAMKIND_NONE = 0,
    CAMKIND_DIRECTSHOW = 1,
    CAMKIND_QK75REDE_ROIC = 2,
    CAMKIND_Y26ZELT = 3,
    CAMKIND_Y42ZELT = 4,
    CAMKIND_PK74ZELT = 5,
    CAMKIND_Y42REDE = 6,
    CAMKIND_RH24_KEZ = 7,
    CAMKIND_RH43_KEZ = 8,
    CAMKIND_Y54ZELT_J5 = 9,
    CAMKIND_Q87ZELT_J5 = 10,
    CAMKIND_Y87UV_KEZ = 11,
    CAMKIND_Y73UV_KEZ = 12,
    CAMKIND_KP73UV_J5 = 13,
    CAMKIND_Q57ZELT_J5 = 14,
    CAMKIND_Y87REDE_J5 = 15,
    CAMKIND_Q42REDE_TEC_J5 = 16,
    CAMKIND_PK74ZELT_TEC = 17,
    CAMKIND_Q26REDE_J5 = 18,
    CAMKIND_Q26REDE_TEC_J5 = 19,
    CAMKIND_Q75REDE_J5 = 20,
    CAMKIND_Q75REDE_TEC_J5 = 21,
    CAMKIND_Q75REDE_KEZ = 22,
    CAMKIND_YP58UV_J5 = 23,
    CAMKIND_KN58_J5 = 24,
    CAMKIND_Y69UV_J5 = 25,
    CAMKIND_Q73REDE_J5 = 26,
    CAMKIND_Q73REDE_TEC_J5 = 27,
    CAMKIND_PK92_J5 = 28,
    CAMKIND_YP58U3J5 = 29,
    CAMKIND_Y74REDE_J5 = 30,
    CAMKIND_Y74REDE_TEC_J5 = 31,
    CAMKIND_RESERVED32 = 32,
    CAMKIND_NH97_USB3 = 33,
    CAMKIND_QH32_USB3 = 34,
    CAMKIND_QP32_USB3 = 35,
    CAMKIND_RK64_USB3 = 36,
    CAMKIND_QH28_USB3 = 37,
    CAMKIND_QN76_USB3 = 38,
    CAMKIND_HN28_USB3 = 39,
    CAMKIND_RN83_USB3 = 40,
    CAMKIND_HN63_USB3 = 41,
    CAMKIND_HN79_USB3 = 42,
    CAMKIND_PN35_USB3 = 43,
    CAMKIND_RH67_USB3 = 44,
    CAMKIND_YP65_USB3 = 45,
    CAMKIND_RN34_USB3 = 46,
    CAMKIND_QH34_USB3 = 47,
    CAMKIND_NH47_USB3 = 48,
    CAMKIND_QH28_J5 = 49,
    CAMKIND_RK64_J5 = 50,
    CAMKIND_QH32_J5 = 51,
    CAMKIND_RK85_J5 = 52,
    CAMKIND_PN24_J5 = 53,
    CAMKIND_QK86_J5 = 54,
    CAMKIND_HN63_J5 = 55,
    CAMKIND_NP37_J5 = 56,
    CAMKIND_NH83_J5 = 57,
    CAMKIND_YP69_J5 = 58,
    CAMKIND_IMX265_J5 = 59,
    CAMKIND_IMX226_J5 = 60,
    CAMKIND_IMX264_J5 = 61,
    CAMKIND_IMX252_J5 = 62,
    CAMKIND_IMX264_J5_31B4 = 63,
    CAMKIND_IMX250_J5 = 64,
    CAMKIND_QP29_J5 = 65,
    CAMKIND_IMX536_J5 = 66,
    CAMKIND_IMX273_J5 = 67,
    CAMKIND_IMX675_J5 = 68,
    CAMKIND_RK94_J5 = 69,
    CAMKIND_QH62_J5 = 70,
    CAMKIND_KP76_J5 = 71,
    CAMKIND_NP62_J5 = 72,
    CAMKIND_J5_3350 = 73,
    CAMKIND_IMX535_J5 = 74,
    CAMKIND_YH48_KEZ = 75,
    CAMKIND_HN78_KEZ = 76,
    CAMKIND_KP59_KEZ = 77,
    CAMKIND_QK24_KEZ = 78,
    CAMKIND_NP47_KEZ = 79,
    CAMKIND_QH32_KEZ = 80,
    CAMKIND_QP32_KEZ = 81,
    CAMKIND_RK64_KEZ = 82,
    CAMKIND_QH28_KEZ = 83,
    CAMKIND_YH26_KEZ = 84,
    CAMKIND_YH62_KEZ = 85,
    CAMKIND_Y29UV_KEZ = 86,
    CAMKIND_NH94_KEZ = 87,
    CAMKIND_QK43_KEZ = 88,
    CAMKIND_QN76_KEZ = 89,
    CAMKIND_RH47_KEZ = 90,
    CAMKIND_RP78_KEZ = 91,
    CAMKIND_YN47_KEZ = 92,
    CAMKIND_HN63_KEZ = 93,
    CAMKIND_NP36_KEZ = 94,
    CAMKIND_HN79_KEZ = 95,
    CAMKIND_HN78 = 96,
    CAMKIND_KP47 = 97,
    CAMKIND_NP47 = 98,
    CAMKIND_QH32 = 99,
    CAMKIND_QP32 = 100,
    CAMKIND_RK64 = 101,
    CAMKIND_YH48 = 102,
    CAMKIND_YP34 = 103,
    CAMKIND_NH82 = 104,
    CAMKIND_PK65 = 105,
    CAMKIND_QK49 = 106,
    CAMKIND_Y34 = 107,
    CAMKIND_RP35 = 108,
    CAMKIND_YK83 = 109,
    CAMKIND_HN67 = 110,
    CAMKIND_KP67 = 111,
    CAMKIND_QH47 = 112,
    CAMKIND_QH36 = 113,
    CAMKIND_QN84 = 114,
    CAMKIND_RN83 = 115,
    CAMKIND_HN63 = 116,
    CAMKIND_HN83 = 117,
    CAMKIND_NH96 = 118,
    CAMKIND_NP36 = 119,
    CAMKIND_QK54 = 120,
    CAMKIND_RH54 = 121,
    CAMKIND_RP24 = 122,
    CAMKIND_YK86 = 123,
    CAMKIND_HN72 = 124,
    CAMKIND_NH24 = 125,
    CAMKIND_QH39 = 126,
    CAMKIND_RN39 = 127,
    CAMKIND_HN36 = 128,
    CAMKIND_CNV = 129,
    CAMKIND_RU63ORE = 130,
    CAMKIND_DISKDRIVE1 = 131,
    CAMKIND_DISKDRIVE2 = 132,
    CAMKIND_DISKDRIVE3 = 133,
    CAMKIND_DISKDRIVE4 = 134,
    CAMKIND_DISKDRIVE5 = 135,
    CAMKIND_DISKDRIVE6 = 136,
    CAMKIND_DISKDRIVE7 = 137,
    CAMKIND_DISKDRIVE8 = 138,
    CAMKIND_DISKDRIVE9 = 139,
    CAMKIND_EXT140 = 140,
    CAMKIND_EXT141 = 141,
};

// Number of codes 0 to 141.
constexpr int32_t CAMKIND_COUNT = 142;

// A set of kinds, written as a list ("3-6, 17, 75-95"). Codes outside 0 to 141 are never members.
class KindSet {
public:
    constexpr KindSet() = default;
    // A list of single codes and ranges "a-b", separated by commas. Only
    // usable at compile time: a malformed list does not compile.
    consteval KindSet(const char* list)  // NOLINT: implicit on purpose
    {
        const char* p = list;
        while (*p) {
            const int32_t first = ReadNumber(p);
            int32_t last = first;
            SkipSpaces(p);
            if (*p == '-') {
                ++p;
                last = ReadNumber(p);
            }
            if (first > last || last >= CAMKIND_COUNT)
                throw "kind list out of order or out of range";
            for (int32_t k = first; k <= last; ++k)
                m_Bits[k / 64] |= uint64_t(1) << (k % 64);
            SkipSpaces(p);
            if (*p == ',')
                ++p;
            else if (*p)
                throw "kind list: comma expected";
        }
    }

    constexpr bool Has(int32_t kind) const
    {
        if (kind < 0 || kind >= CAMKIND_COUNT)
            return false;
        return (m_Bits[kind / 64] >> (kind % 64)) & 1;
    }

private:
    static consteval void SkipSpaces(const char*& p)
    {
        while (*p == ' ')
            ++p;
    }
    static consteval int32_t ReadNumber(const char*& p)
    {
        SkipSpaces(p);
        if (*p < '0' || *p > '9')
            throw "kind list: number expected";
        int32_t n = 0;
        while (*p >= '0' && *p <= '9')
            n = n * 10 + (*p++ - '0');
        return n;
    }

    uint64_t m_Bits[3] = {};
};

// The driver family that serves a kind.
enum class CAMFAMILY : int32_t {
    None,        // 0, 32, 140, 141 and codes outside 1-141
    DirectShow,  // 1
    Roic,        // 2
    Usb2,        // 3-8, 11, 12, 17, 22, 75-130
    J5,          // 9, 10, 13-16, 18-21, 23-31, 49-74
    Usb3Disk,    // 33-48
    DiskDrive,   // 131-139: no driver object
};

// One fixed frame size; 0 x 0 where the kind has none.
struct KINDSIZE {
    int32_t width;
    int32_t height;
};

// Hardware subsampling level H and binning level B of a kind: the camera
// reduces SubSample 1, 2, 3 itself while H >= 2, 3, 4 and SubSample 17,
// 18, 19 while B >= 2, 3, 4.
struct KINDREDUCTION {
    int32_t subsample;
    int32_t binning;  // -1: the USB3-J5 object's sensor mode decides
};

namespace CamKind {

CAMFAMILY FamilyOf(int32_t kind);

bool IsJ5Kind(int32_t kind);
bool IsInGaAsKind(int32_t kind);
bool IsKEZKind(int32_t kind);
bool IsUsb2InGaAsKind(int32_t kind);
bool HasExposureControl(int32_t kind);
bool HasRawImageMode(int32_t kind);
bool HasTriggerMode(int32_t kind);
bool HasHardwareMirror(int32_t kind);
bool HasHardwareMirrorH(int32_t kind);  // the kinds that mirror horizontally themselves
bool HasDefectMask(int32_t kind);
bool SupportsRoi(int32_t kind);
bool IsDiskDriveKind(int32_t kind);
bool SupportsReconnectProbe(int32_t kind);
bool IsBinningScaledKind(int32_t kind);

// Temperature sensor: always present for these kinds...
bool HasFixedTemperatureSensor(int32_t kind);
// ...and asked of the USB3-J5 object for these.
bool AsksJ5ForTemperatureSensor(int32_t kind);

int32_t GetSensorBitDepth(int32_t kind);
KINDSIZE GetSensorSize(int32_t kind);
// The fixed default frame size; 0 x 0 for the kinds whose USB3-J5 object
// reports it (DefaultSizeFromJ5) and for the kinds without one.
KINDSIZE GetFixedDefaultSize(int32_t kind);
bool DefaultSizeFromJ5(int32_t kind);

KINDREDUCTION GetHardwareReduction(int32_t kind);

// Whether the SubSample setting exceeds what a camera with the given
// hardware levels does itself.
bool SubsampleNeedsSoftware(int32_t subSample, int32_t hardwareSubsample, int32_t hardwareBinning);

}  // namespace CamKind

// Models that take a second argument 0 with exposure and gain.
inline constexpr KindSet kSecondArgumentKinds = "109, 112, 113";

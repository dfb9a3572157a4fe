/*
 * Maps a camera kind to the data for building its driver object, using two constant tables.
 * kClasses gives the class name, family and constructor argument. The USB3-J5 kinds are absent
 * from it because they share one class, and kProductIds tells them apart by USB product id. A kind
 * for which FindSdkClass gives null may thus still have an id from J5ProductIdOfKind; kind 32 is
 * in neither table. J5KindOfProductId reads the second table backwards.
 */
#include "camera/SdkClassTable.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr SDKARGUMENT kNone = SDKARGUMENT::None;
constexpr SDKARGUMENT kFixed = SDKARGUMENT::Fixed;
constexpr CAMFAMILY kUsb2 = CAMFAMILY::Usb2;
constexpr CAMFAMILY kDisk = CAMFAMILY::Usb3Disk;
// The converter boxes' driver ring has 10 frame buffers.
constexpr int32_t kConverterBuffers = 10;

// Each kind has at most one row, since the search stops at the first match. A class name may
// repeat: CRadUvaRH24KEZSdk serves kind 7 with argument 0 and kind 11 with argument 1, so the name
// alone does not identify a kind. The 0 of kind 22 is not its argument, which comes from the
// factory's flag. The last column is true for kinds 75 and 102 only. Names are matched as text by
// the object maker, so the spelling must agree letter for letter.
constexpr SDKCLASS kClasses[] = {
    {1, CAMFAMILY::DirectShow, "CCapture", kNone, 0, false},
    {2, CAMFAMILY::Roic, "CRoic64Sdk", kNone, 0, false},
    {3, kUsb2, "CRadUvaY26ZELTSdk", kNone, 0, false},
    {4, kUsb2, "CRadUvaY42ZELTSdk", kNone, 0, false},
    {5, kUsb2, "CRadUvaPK74ZELTSdk", kNone, 0, false},
    {6, kUsb2, "CRadUvaY42REDESdk", kNone, 0, false},
    {7, kUsb2, "CRadUvaRH24KEZSdk", kFixed, 0, false},
    {8, kUsb2, "CRadUvaRH43KEZSdk", kFixed, 0, false},
    {11, kUsb2, "CRadUvaRH24KEZSdk", kFixed, 1, false},
    {12, kUsb2, "CRadUvaRH43KEZSdk", kFixed, 1, false},
    {17, kUsb2, "CRadUvaPK74ZELTTECSdk", kNone, 0, false},
    {22, kUsb2, "CRadUvaQ75SWIRKEZSdk", SDKARGUMENT::Flag, 0, false},
    {33, kDisk, "CRadUvaNH97USB3Sdk", kNone, 0, false},
    {34, kDisk, "CRadUvaQH32USB3Sdk", kNone, 0, false},
    {35, kDisk, "CRadUvaQP32USB3Sdk", kNone, 0, false},
    {36, kDisk, "CRadUvaRK64USB3Sdk", kNone, 0, false},
    {37, kDisk, "CRadUvaQH28USB3Sdk", kNone, 0, false},
    {38, kDisk, "CRadUvaQN76USB3Sdk", kNone, 0, false},
    {39, kDisk, "CRadUvaHN28USB3Sdk", kNone, 0, false},
    {40, kDisk, "CRadUvaRN83USB3Sdk", kNone, 0, false},
    {41, kDisk, "CRadUvaHN63USB3Sdk", kNone, 0, false},
    {42, kDisk, "CRadUvaHN79USB3Sdk", kNone, 0, false},
    {43, kDisk, "CRadUvaPN35USB3Sdk", kNone, 0, false},
    {44, kDisk, "CRadUvaRH67USB3Sdk", kNone, 0, false},
    {45, kDisk, "CRadUvaYP65USB3Sdk", kNone, 0, false},
    {46, kDisk, "CRadUvaRN34USB3Sdk", kNone, 0, false},
    {47, kDisk, "CRadUvaQH34USB3Sdk", kNone, 0, false},
    {48, kDisk, "CRadUvaNH47USB3Sdk", kNone, 0, false},
    {75, kUsb2, "CRadUvaYH48KEZSdk", kNone, 0, true},
    {76, kUsb2, "CRadUvaHN78KEZSdk", kNone, 0, false},
    {77, kUsb2, "CRadUvaKP59KEZSdk", kNone, 0, false},
    {78, kUsb2, "CRadUvaQK24KEZSdk", kNone, 0, false},
    {79, kUsb2, "CRadUvaNP47KEZSdk", kNone, 0, false},
    {80, kUsb2, "CRadUvaQH32KEZSdk", kNone, 0, false},
    {81, kUsb2, "CRadUvaQP32KEZSdk", kNone, 0, false},
    {82, kUsb2, "CRadUvaRK64KEZSdk", kNone, 0, false},
    {83, kUsb2, "CRadUvaQN93KEZSdk", kNone, 0, false},
    {84, kUsb2, "CRadUvaYH26KEZSdk", kNone, 0, false},
    {85, kUsb2, "CRadUvaYH62KEZSdk", kNone, 0, false},
    {86, kUsb2, "CRadUvaY29UVKEZSdk", kNone, 0, false},
    {87, kUsb2, "CRadUvaNH94KEZSdk", kNone, 0, false},
    {88, kUsb2, "CRadUvaQK43KEZSdk", kNone, 0, false},
    {89, kUsb2, "CRadUvaQN76KEZSdk", kNone, 0, false},
    {90, kUsb2, "CRadUvaRH47KEZSdk", kNone, 0, false},
    {91, kUsb2, "CRadUvaRP78KEZSdk", kNone, 0, false},
    {92, kUsb2, "CRadUvaYN47KEZSdk", kNone, 0, false},
    {93, kUsb2, "CRadUvaHN63KEZSdk", kNone, 0, false},
    {94, kUsb2, "CRadUvaNP36KEZSdk", kNone, 0, false},
    {95, kUsb2, "CRadUvaHN79KEZSdk", kNone, 0, false},
    {96, kUsb2, "CRadUvaHN78Sdk", kNone, 0, false},
    {97, kUsb2, "CRadUvaKP47Sdk", kNone, 0, false},
    {98, kUsb2, "CRadUvaNP47Sdk", kNone, 0, false},
    {99, kUsb2, "CRadUvaQH32Sdk", kNone, 0, false},
    {100, kUsb2, "CRadUvaQP32Sdk", kNone, 0, false},
    {101, kUsb2, "CRadUvaRK64Sdk", kNone, 0, false},
    {102, kUsb2, "CRadUvaYH48Sdk", kNone, 0, true},
    {103, kUsb2, "CRadUvaYP34Sdk", kNone, 0, false},
    {104, kUsb2, "CRadUvaNH82Sdk", kNone, 0, false},
    {105, kUsb2, "CRadUvaPK65Sdk", kNone, 0, false},
    {106, kUsb2, "CRadUvaQK49Sdk", kNone, 0, false},
    {107, kUsb2, "CRadUvaY34Sdk", kNone, 0, false},
    {108, kUsb2, "CRadUvaRP35Sdk", kNone, 0, false},
    {109, kUsb2, "CRadUvaYK83Sdk", kNone, 0, false},
    {110, kUsb2, "CRadUvaHN67Sdk", kNone, 0, false},
    {111, kUsb2, "CRadUvaKP67Sdk", kNone, 0, false},
    {112, kUsb2, "CRadUvaQH47Sdk", kNone, 0, false},
    {113, kUsb2, "CRadUvaQH36Sdk", kNone, 0, false},
    {114, kUsb2, "CRadUvaQN84Sdk", kNone, 0, false},
    {115, kUsb2, "CRadUvaRN83Sdk", kNone, 0, false},
    {116, kUsb2, "CRadUvaHN63Sdk", kNone, 0, false},
    {117, kUsb2, "CRadUvaHN83Sdk", kNone, 0, false},
    {118, kUsb2, "CRadUvaNH96Sdk", kNone, 0, false},
    {119, kUsb2, "CRadUvaNP36Sdk", kNone, 0, false},
    {120, kUsb2, "CRadUvaQK54Sdk", kNone, 0, false},
    {121, kUsb2, "CRadUvaRH54Sdk", kNone, 0, false},
    {122, kUsb2, "CRadUvaRP24Sdk", kNone, 0, false},
    {123, kUsb2, "CRadUvaYK86Sdk", kNone, 0, false},
    {124, kUsb2, "CRadUvaHN72Sdk", kNone, 0, false},
    {125, kUsb2, "CRadUvaNH24Sdk", kNone, 0, false},
    {126, kUsb2, "CRadUvaQH39Sdk", kNone, 0, false},
    {127, kUsb2, "CRadUvaRN39Sdk", kNone, 0, false},
    {128, kUsb2, "CRadUvaHN36Sdk", kNone, 0, false},
    {129, kUsb2, "CZorCnvSdk", kFixed, kConverterBuffers, false},
    {130, kUsb2, "CZorCnvBoreSdk", kFixed, kConverterBuffers, false},
};

// Read in both directions, so neither column may hold a value twice.
struct PRODUCTID {
    int32_t kind;
    uint16_t productId;
};

// Sorted by kind, not by id: kind 50 has 0x3040 and kind 51 has 0x3030. Ids can differ in the last
// digit alone, as 0x3040 and 0x3042 of kinds 50 and 52, so they must be compared whole.
constexpr PRODUCTID kProductIds[] = {
    {9, 0x3150},  {10, 0x3170}, {13, 0x31E0}, {14, 0x3200}, {15, 0x3180}, {16, 0x3220}, {18, 0x3260},
    {19, 0x3270}, {20, 0x3280}, {21, 0x3290}, {23, 0x32C0}, {24, 0x32D0}, {25, 0x32F0}, {26, 0x3370},
    {27, 0x3380}, {28, 0x33A0}, {29, 0x33B0}, {30, 0x33C0}, {31, 0x33D0}, {49, 0x3020}, {50, 0x3040},
    {51, 0x3030}, {52, 0x3042}, {53, 0x30F0}, {54, 0x3100}, {55, 0x3050}, {56, 0x30C0}, {57, 0x30B0},
    {58, 0x3090}, {59, 0x31C4}, {60, 0x31F0}, {61, 0x31B0}, {62, 0x31C0}, {63, 0x31B4}, {64, 0x32A0},
    {65, 0x32B0}, {66, 0x32E0}, {67, 0x3300}, {68, 0x3360}, {69, 0x3310}, {70, 0x3320}, {71, 0x3330},
    {72, 0x3340}, {73, 0x3350}, {74, 0x33E0},
};
static_assert(std::size(kProductIds) == 45, "one product id for each USB3-J5 kind");

// Evaluated at compile time. Each row's kind must lie in the USB3-J5 set, and the row count must
// equal the size of that set: 2 + 4 + 4 + 9 + 26 = 45. Adding a row without widening the set and
// raising both counts stops the build.
constexpr bool EveryJ5KindHasAProductId()
{
    constexpr KindSet j5 = "9, 10, 13-16, 18-21, 23-31, 49-74";
    int32_t count = 0;
    for (const PRODUCTID& row : kProductIds) {
        if (!j5.Has(row.kind))
            return false;
        ++count;
    }
    return count == 45;
}
static_assert(EveryJ5KindHasAProductId());

}  // namespace

// Compares row by row, so gaps between the kinds need no filler rows. The result points into
// constant storage: it stays valid for the whole run and the caller must not free it.
const SDKCLASS* FindSdkClass(int32_t kind)
{
    const auto it = std::find_if(std::begin(kClasses), std::end(kClasses),
                                 [kind](const SDKCLASS& row) { return row.kind == kind; });
    return it == std::end(kClasses) ? nullptr : &*it;
}

uint16_t J5ProductIdOfKind(int32_t kind)
{
    const auto it = std::find_if(std::begin(kProductIds), std::end(kProductIds),
                                 [kind](const PRODUCTID& row) { return row.kind == kind; });
    // 0 can mean no match because no row has it as its product id.
    return it == std::end(kProductIds) ? 0 : it->productId;
}

// The inverse of J5ProductIdOfKind: 0x31C4 gives 59, and 59 gives 0x31C4. 0 is free to mean no
// match because the lowest kind in the table is 9.
int32_t J5KindOfProductId(uint16_t productId)
{
    const auto it = std::find_if(std::begin(kProductIds), std::end(kProductIds),
                                 [productId](const PRODUCTID& row) { return row.productId == productId; });
    return it == std::end(kProductIds) ? 0 : it->kind;
}

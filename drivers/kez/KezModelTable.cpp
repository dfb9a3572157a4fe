/*
 * Keeps one constexpr row per camera kind 75 to 84 and answers from it. Lookup turns a kind into
 * an index by subtraction, so it depends on the row order that is checked at compile time. The
 * acceptance checks take a row already found and compare a request with its frame and mode bits,
 * without touching a device.
 */
#include "drivers/kez/KezModelTable.h"

#include <algorithm>
#include <iterator>

namespace {

// clang-format off
constexpr KEZWINDOW16 kWindowQP32 = {false, false, 8, 8, 1, 8, 160, 1780, 2560, 2, false, 345,
                                     256, 1386, 568, 2842, true, KEZEND_QP32};
constexpr KEZWINDOW16 kWindowRK64 = {false, false, 32, 8, 1, -1, 254, 1336, 1816, 1, false, 485,
                                     256, 1386, 256, 1386, true, KEZEND_RK64};
// Initialisers are positional in KEZWINDOW16's field order; two swapped integers would still
// compile.
constexpr KEZWINDOW16 kWindowQH28 = {true, true, 27, 7, 4, -1, 312, 2518, 2518, 1, true, 248,
                                     148, 1020, 148, 1020, false, KEZEND_QH28};

// A null last column does not follow from the mode set: kind 84 takes modes 0-20 yet has no window
// row.
constexpr KEZMODEL kKezModels[] = {
    // kind model      base name      full frame   modes            depth             exposure            gain            colour gain
    {75, "YH48-KEZ", "RUvo48YHKEZ", 752, 480,   kKezModesCmos8,  KEZDEPTH::Standard, {1, 32767, 480},  {0, 63, 16},   {0, 0, 0},    nullptr},
    {76, "HN78-KEZ", "RUvo78HNKEZ", 1280, 1024, kKezModesCmos8,  KEZDEPTH::Standard, {1, 16383, 1049}, {0, 63, 14},   {0, 127, 14}, nullptr},
    {77, "KP59-KEZ", "RUvoKP59KEZ", 1280, 1024, KezModes(0, 1),  KEZDEPTH::Standard, {1, 65534, 512},  {0, 255, 0},   {0, 0, 0},    nullptr},
    {78, "QK24-KEZ", "RUvoQK24KEZ", 1280, 1024, kKezModesCmos8,  KEZDEPTH::RK64,     {1, 8512, 1049},  {0, 15, 11},   {0, 15, 11},  nullptr},
    {79, "NP47-KEZ", "RUvoNP47KEZ", 2048, 1536, kKezModesCmos8,  KEZDEPTH::Standard, {1, 16383, 1561}, {0, 63, 14},   {0, 127, 14}, nullptr},
    {80, "QH32-KEZ", "RUvo32QHKEZ", 2592, 1944, kKezModesCmos8,  KEZDEPTH::QH32,     {1, 16383, 1970}, {0, 63, 14},   {0, 127, 14}, nullptr},
    {81, "QP32-KEZ", "RUvo32QPKEZ", 3488, 2616, kKezModesCmos16, KEZDEPTH::QP32,     {1, 8191, 2600},  {0, 127, 32},  {0, 127, 32}, &kWindowQP32},
    {82, "RK64-KEZ", "RUvo64RKKEZ", 3856, 2764, kKezModesCmos16, KEZDEPTH::RK64,     {1, 16383, 2600}, {0, 127, 64},  {0, 127, 64}, &kWindowRK64},
    {83, "QH28-KEZ", "RUvo28QHKEZ", 4608, 3288, kKezModesCmos16, KEZDEPTH::RK64,     {1, 16383, 1200}, {0, 127, 32},  {0, 127, 32}, &kWindowQH28},
    {84, "YH26-KEZ", "RUvoYH26KEZ", 1280, 960,  kKezModesCmos16, KEZDEPTH::RK64,     {1, 16383, 960},  {0, 127, 32},  {0, 127, 32}, nullptr},
};
// clang-format on

constexpr bool KindsInOrder()
{
    for (size_t i = 0; i < std::size(kKezModels); ++i) {
        if (kKezModels[i].kind != 75 + int32_t(i))
            return false;
    }
    return true;
}
static_assert(KindsInOrder(), "one row per kind 75-84, in order");

}  // namespace

const KEZMODEL* FindKezModel(int32_t kind)
{
    // Kind 76 gives index 1; 74 gives -1 and 85 gives 10, both answered with null.
    const int32_t index = kind - kKezModels[0].kind;
    return index >= 0 && index < int32_t(std::size(kKezModels)) ? &kKezModels[index] : nullptr;
}

const KEZMODEL& KezModel(int32_t kind)
{
    const KEZMODEL* model = FindKezModel(kind);
    return model ? *model : kKezModels[0];
}

bool KezModeAccepted(const KEZMODEL& model, int32_t mode)
{
    // The range test comes first because shifting by a negative count or by 32 and more is
    // undefined.
    return mode >= 0 && mode < 32 && (model.modes >> mode & 1u) != 0;
}

bool KezWindowAccepted(const KEZMODEL& model, int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    // Summed in 64 bits, so a huge x plus width cannot overflow. In a 752-wide frame x = 700 takes
    // width 52 but not 53.
    return x >= 0 && y >= 0 && width >= 4 && height >= 3 && int64_t(x) + width <= model.fullWidth
           && int64_t(y) + height <= model.fullHeight && KezModeAccepted(model, mode);
}

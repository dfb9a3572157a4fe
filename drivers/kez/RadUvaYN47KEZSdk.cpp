/*
 * Supplies one camera model's numbers as a constant row; the base class is built from it, and
 * ModelRow hands out the same row.
 */
#include "drivers/kez/RadUvaYN47KEZSdk.h"

#include <iterator>

namespace {

// Counted by std::size in the row below, so entries can be added here alone.
constexpr KEZNAMEDWRITE kNamedYN47[] = {{0x210, 40}, {0x211, 6}, {0x214, 56}, {0x215, 13}, {0x120D, 184}};

// clang-format off
constexpr KEZWINDOWEDMODEL kRowYN47 = {
    92, "YN47-KEZ", "ZCamyn47KEZ", 2048, 1536, 3384, 1561,
    2056, 1544, 208, 281,
    776, 1032, 0x9C, 0x06, 1692, 4,
    200, kNamedYN47, std::size(kNamedYN47), false, 0,
};
// clang-format on

}  // namespace

CRadUvaYN47KEZSdk::CRadUvaYN47KEZSdk() : CRadUvaRP78KEZSdk(kRowYN47) {}

const KEZWINDOWEDMODEL& CRadUvaYN47KEZSdk::ModelRow()
{
    return kRowYN47;
}

/*
 * Joins the drivers' kinds and patterns with the list names at compile time and hands out the rows
 * as a view of constant storage, valid for the whole run.
 */
#include "camera/DiskCameraPatterns.h"

#include "camera/CameraKind.h"

namespace {

// Paired by position with kDiskCameraModels: the name at index 2 goes to kind 35. A name left off
// the end would become a null pointer, not a compile error.
constexpr const char16_t* kNames[DISKCAMERA_KIND_COUNT] = {
    u"USB3.0 - RADUVA-NH97", u"USB3.0 - RADUVA-QH32", u"USB3.0 - RADUVA-QP32", u"USB3.0 - RADUVA-RK64",
    u"USB3.0 - RADUVA-QH28", u"USB3.0 - RADUVA-QN76", u"USB3.0 - RADUVA-HN28", u"USB3.0 - RADUVA-RN83",
    u"USB3.0 - RADUVA-HN63", u"USB3.0 - RADUVA-HN79", u"USB3.0 - RADUVA-PN35", u"USB3.0 - RADUVA-RH67",
    u"USB3.0 - RADUVA-YP65", u"USB3.0 - RADUVA-RN34", u"USB3.0 - RADUVA-QH34", u"USB3.0 - RADUVA-NH47",
};

constexpr std::array<DISKCAMERAPATTERN, DISKCAMERA_KIND_COUNT> MakePatterns()
{
    std::array<DISKCAMERAPATTERN, DISKCAMERA_KIND_COUNT> rows = {};
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = {kDiskCameraModels[i].kind, kDiskCameraModels[i].pattern, kNames[i]};
    return rows;
}

constexpr std::array<DISKCAMERAPATTERN, DISKCAMERA_KIND_COUNT> kPatterns = MakePatterns();
static_assert(kPatterns[0].kind == CAMKIND_NH97_USB3);
static_assert(kPatterns[2].kind == CAMKIND_QP32_USB3);

}  // namespace

std::span<const DISKCAMERAPATTERN> DiskCameraPatterns()
{
    return kPatterns;
}

#include "camera/DiskCameraPatterns.h"

#include "camera/CameraKind.h"

namespace {

// PLACEHOLDER: the model patterns and names below stand in for the camera
// maker's until they are known; each pattern is a model code of its kind,
// and no pattern lies inside another.
constexpr DISKCAMERAPATTERN kPatterns[] = {
    {33, "NH97", u"USB3.0 - RADUVA-NH97"}, {34, "QH32", u"USB3.0 - RADUVA-QH32"},
    {35, "QP32", u"USB3.0 - RADUVA-QP32"}, {36, "RK64", u"USB3.0 - RADUVA-RK64"},
    {37, "QH28", u"USB3.0 - RADUVA-QH28"}, {38, "QN76", u"USB3.0 - RADUVA-QN76"},
    {39, "HN28", u"USB3.0 - RADUVA-HN28"}, {40, "RN83", u"USB3.0 - RADUVA-RN83"},
    {41, "HN63", u"USB3.0 - RADUVA-HN63"}, {42, "HN79", u"USB3.0 - RADUVA-HN79"},
    {43, "PN35", u"USB3.0 - RADUVA-PN35"}, {44, "RH67", u"USB3.0 - RADUVA-RH67"},
    {45, "YP65", u"USB3.0 - RADUVA-YP65"}, {46, "RN34", u"USB3.0 - RADUVA-RN34"},
    {47, "QH34", u"USB3.0 - RADUVA-QH34"}, {48, "NH47", u"USB3.0 - RADUVA-NH47"},
};
static_assert(std::size(kPatterns) == DISKCAMERA_KIND_COUNT);

constexpr bool KindsInOrder()
{
    for (int32_t i = 0; i < DISKCAMERA_KIND_COUNT; ++i) {
        if (kPatterns[i].kind != DISKCAMERA_FIRST_KIND + i)
            return false;
    }
    return true;
}
static_assert(KindsInOrder());
static_assert(kPatterns[0].kind == CAMKIND_NH97_USB3);

}  // namespace

std::span<const DISKCAMERAPATTERN> DiskCameraPatterns()
{
    return kPatterns;
}

std::string DiskEnumValue(const BLOCKDEVICE& disk)
{
    return "USBSTOR\\Disk&Ven_" + disk.vendor + "&Prod_" + disk.model + "&Rev_" + disk.revision + "\\" +
           disk.serial + "&0";
}

bool IsDiskCameraValue(const std::string& value)
{
    return value.size() < DISKCAMERA_VALUE_LIMIT && value.find("ZORVIK") != std::string::npos &&
           value.find("USB3.0") != std::string::npos && value.find("DS") == std::string::npos;
}

#pragma once
// The USB3 disk-interface camera models (kinds 33 to 48): the class the
// factory makes, the text the disk's identity must hold, the model code of
// the identification sector and the full frame.
#include <array>
#include <cstdint>
#include <string_view>

struct DISKCAMERAMODEL {
    int32_t kind;
    const char* className;
    const char* pattern;  // looked for in the disk's identity, case-sensitive
    uint16_t modelCode;   // bytes 26 (low) and 27 (high) of the identification sector
    int32_t width;
    int32_t height;
};

constexpr int32_t DISKCAMERA_FIRST_KIND = 33;
constexpr int32_t DISKCAMERA_KIND_COUNT = 16;

// Kinds 33 to 48 in rising order.
inline constexpr std::array<DISKCAMERAMODEL, DISKCAMERA_KIND_COUNT> kDiskCameraModels = {{
    {33, "CRadUvaNH97USB3Sdk", "NH97", 0x0680, 2048, 1080},
    {34, "CRadUvaQH32USB3Sdk", "QH32", 0x0250, 2592, 1944},
    {35, "CRadUvaQP32USB3Sdk", "QP32", 0x0270, 3488, 2616},
    {36, "CRadUvaRK64USB3Sdk", "RK64", 0x0540, 3856, 2764},
    {37, "CRadUvaQH28USB3Sdk", "QH28", 0x0570, 4384, 3288},
    {38, "CRadUvaQN76USB3Sdk", "Q37", 0x0650, 656, 494},
    {39, "CRadUvaHN28USB3Sdk", "HN28", 0x02C0, 1360, 1024},
    {40, "CRadUvaRN83USB3Sdk", "Q84", 0x02E0, 1360, 1024},
    {41, "CRadUvaHN63USB3Sdk", "Q53", 0x0300, 1600, 1200},
    {42, "CRadUvaHN79USB3Sdk", "Q23", 0x0630, 2456, 2058},
    {43, "CRadUvaPN35USB3Sdk", "QN35", 0x0700, 1024, 1024},
    {44, "CRadUvaRH67USB3Sdk", "RP36", 0x0790, 1600, 1200},
    {45, "CRadUvaYP65USB3Sdk", "NH32", 0x06D0, 2336, 1752},
    {46, "CRadUvaRN34USB3Sdk", "YH65", 0x0730, 3296, 2472},
    {47, "CRadUvaQH34USB3Sdk", "QP34", 0x06E0, 4896, 3264},
    {48, "CRadUvaNH47USB3Sdk", "NP48", 0x06C0, 6576, 4384},
}};

namespace diskcamera_detail {
constexpr bool KindsInOrder()
{
    for (int32_t i = 0; i < DISKCAMERA_KIND_COUNT; ++i) {
        if (kDiskCameraModels[size_t(i)].kind != DISKCAMERA_FIRST_KIND + i)
            return false;
    }
    return true;
}
constexpr bool CodesDistinct()
{
    for (const DISKCAMERAMODEL& a : kDiskCameraModels) {
        for (const DISKCAMERAMODEL& b : kDiskCameraModels) {
            if (&a != &b && a.modelCode == b.modelCode)
                return false;
        }
    }
    return true;
}
// A pattern inside another would count one disk for two kinds.
constexpr bool NoPatternInsideAnother()
{
    for (const DISKCAMERAMODEL& a : kDiskCameraModels) {
        for (const DISKCAMERAMODEL& b : kDiskCameraModels) {
            if (&a != &b && std::string_view(b.pattern).find(a.pattern) != std::string_view::npos)
                return false;
        }
    }
    return true;
}
}  // namespace diskcamera_detail
static_assert(diskcamera_detail::KindsInOrder());
static_assert(diskcamera_detail::CodesDistinct());
static_assert(diskcamera_detail::NoPatternInsideAnother());

// The row of a kind; null outside 33 to 48.
constexpr const DISKCAMERAMODEL* DiskCameraModelOf(int32_t kind)
{
    return kind >= DISKCAMERA_FIRST_KIND && kind < DISKCAMERA_FIRST_KIND + DISKCAMERA_KIND_COUNT
               ? &kDiskCameraModels[size_t(kind - DISKCAMERA_FIRST_KIND)]
               : nullptr;
}

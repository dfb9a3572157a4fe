#pragma once
// The register record of the 64x64 ROIC head, made from the ROIC panel's
// exposure box and its lists.
#include <array>
#include <cstdint>

constexpr int32_t kRoicRecordBytes = 11;
// The exposure box counts hundreds of microseconds; the record carries four
// decimal digits of microseconds, so 2 (200 us) to 99 (9900 us) fit.
constexpr int32_t kRoicExposureMin = 2;
constexpr int32_t kRoicExposureMax = 99;

// The entries chosen in the panel's lists (0 the first).
struct ROICCHOICES {
    int32_t Exposure = kRoicExposureMin;  // the box, in hundreds of microseconds
    int32_t Skimming = 0;                 // 0 OFF, 1 ON
    int32_t Sensitivity = 0;              // 0 High Gain, 1 Low Gain
    int32_t Gain = 0;                     // 0 x1, 1 x4
    int32_t Stability = 0;                // read-out stability, 0-3
    int32_t Response = 0;                 // pixel response, 0-3
};

// The box's value brought into kRoicExposureMin..kRoicExposureMax.
int32_t ClampRoicExposure(int32_t box);
// Bytes 0-3 the exposure's digits in microseconds (thousands first), 4
// skimming, 5 sensitivity, 6 gain, 7-8 stability and 9-10 response as two
// bits (high first).
std::array<uint8_t, kRoicRecordBytes> MakeRoicRecord(const ROICCHOICES& choices);

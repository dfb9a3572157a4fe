/*
 * Packs the panel's choices into the head's byte record, one decimal digit or one flag per byte.
 */
#include "dialogs/RoicRecord.h"

#include <algorithm>

int32_t ClampRoicExposure(int32_t box)
{
    return std::clamp(box, kRoicExposureMin, kRoicExposureMax);
}

std::array<uint8_t, kRoicRecordBytes> MakeRoicRecord(const ROICCHOICES& choices)
{
    const int32_t us = ClampRoicExposure(choices.Exposure) * 100;
    const auto bit = [](int32_t entry, int32_t mask) { return uint8_t((entry & mask) != 0); };
    // A box of 25 gives 2500 us and the digits 2, 5, 0, 0. Stability 2 gives the bits 1, 0.
    return {uint8_t(us / 1000 % 10),
            uint8_t(us / 100 % 10),
            uint8_t(us / 10 % 10),
            uint8_t(us % 10),
            bit(choices.Skimming, ~0),
            bit(choices.Sensitivity, ~0),
            bit(choices.Gain, ~0),
            bit(choices.Stability, 2),
            bit(choices.Stability, 1),
            bit(choices.Response, 2),
            bit(choices.Response, 1)};
}

/*
 * Pulls camera settings into the range that the camera reports. ClampCameraSetting gets that range
 * from CameraSettingRange, which asks the camera through the getters in kSettingLimits and cuts
 * the answers to the model's width. KeepCameraSettingsInRange sends the record's fields through
 * this path one by one. The exposure in seconds goes through ClampExposureSeconds instead, since
 * its limits are doubles without a width.
 */
#include "camera/CameraSettingRange.h"

#include "camera/CameraContext.h"
#include "platform/SharedSetting.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace {

using SettingGetter = uint32_t (CCameraContext::*)();

struct SETTINGLIMITS {
    SettingGetter min;
    SettingGetter max;
    int32_t (*bits)(const CCameraContext&);
};

// In the order of CAMERASETTING, up to the exposure.
constexpr SETTINGLIMITS kSettingLimits[] = {
    {&CCameraContext::GetGlobalGainMin, &CCameraContext::GetGlobalGainMax, &GlobalGainBits},
    {&CCameraContext::GetColorGainMinG1, &CCameraContext::GetColorGainMaxG1, &ColorGainBits},
    {&CCameraContext::GetColorGainMinR, &CCameraContext::GetColorGainMaxR, &ColorGainBits},
    {&CCameraContext::GetColorGainMinB, &CCameraContext::GetColorGainMaxB, &ColorGainBits},
    {&CCameraContext::GetColorGainMinG2, &CCameraContext::GetColorGainMaxG2, &ColorGainBits},
    {&CCameraContext::GetExposureTimeMin, &CCameraContext::GetExposureTimeMax, &ExposureTimeBits},
};
// CameraSettingRange uses the setting's number as the row index. This check notices a missing row
// but not two swapped ones, so the order has to be kept by hand.
static_assert(std::size(kSettingLimits) == size_t(CAMERASETTING::Exposure) + 1);

constexpr SETTINGRANGE kMirrorRange = {0, 1};

// A field of the record within the setting's range, stored whole.
void StoreWithinRange(CCameraContext& camera, CAMERASETTING setting, int32_t& field)
{
    StoreSharedSetting(field, ClampCameraSetting(camera, setting, LoadSharedSetting(field)));
}

// The largest value a model of that width takes that the record can hold.
int64_t WidestValue(int32_t bits)
{
    // Shifted in 64 bits so that a width of 32 does not overflow: 8 gives 255, 31 gives
    // 2147483647, and 32 gives 4294967295, which the next line cuts to 2147483647.
    const int64_t widest = (int64_t(1) << std::clamp(bits, 1, 32)) - 1;
    return std::min<int64_t>(widest, std::numeric_limits<int32_t>::max());
}

}  // namespace

CAMERASETTING ColorGainSetting(int32_t channel)
{
    // Relies on the four gain enumerators being consecutive: channel 2 gives 1 + 2 = 3,
    // ColorGainB. A channel of 9 counts as 3.
    return CAMERASETTING(int32_t(CAMERASETTING::ColorGainG1) + std::clamp(channel, 0, 3));
}

SETTINGRANGE CameraSettingRange(CCameraContext& camera, CAMERASETTING setting)
{
    // The mirrors have no row in kSettingLimits, so they must leave before the lookup.
    if (setting == CAMERASETTING::MirrorV || setting == CAMERASETTING::MirrorH)
        return kMirrorRange;
    const SETTINGLIMITS& limits = kSettingLimits[size_t(setting)];
    const int64_t widest = WidestValue(limits.bits(camera));
    const int64_t low = std::min<int64_t>((camera.*limits.min)(), widest);
    const int64_t high = std::min<int64_t>((camera.*limits.max)(), widest);
    // Limits of 0 and 0 from an 8-bit model become 0 to 255. Either way Min ends up below Max, as
    // std::clamp in ClampCameraSetting needs.
    if (high <= low)
        return {0, int32_t(widest)};
    return {int32_t(low), int32_t(high)};
}

int32_t ClampCameraSetting(CCameraContext& camera, CAMERASETTING setting, int64_t value)
{
    const SETTINGRANGE range = CameraSettingRange(camera, setting);
    return int32_t(std::clamp<int64_t>(value, range.Min, range.Max));
}

int32_t ClampColorGain(CCameraContext& camera, int32_t channel, int64_t value)
{
    return ClampCameraSetting(camera, ColorGainSetting(channel), value);
}

double ClampExposureSeconds(CCameraContext& camera, double seconds)
{
    const double low = camera.GetExposureTimeSecMin();
    const double high = camera.GetExposureTimeSecMax();
    // The negated comparison also treats a NaN limit as no range.
    if (!(high > low))
        return std::isfinite(seconds) ? seconds : 0.0;
    // NaN compares false with both limits, so std::clamp could not move it to either end; an
    // infinity does go to the nearer end.
    return std::isnan(seconds) ? low : std::clamp(seconds, low, high);
}

void KeepCameraSettingsInRange(CCameraContext& camera)
{
    StoreWithinRange(camera, CAMERASETTING::GlobalGain, camera.m_GlobalGain);
    for (int32_t channel = 0; channel < 4; ++channel)
        StoreWithinRange(camera, ColorGainSetting(channel), camera.m_ColorGain[channel]);
    StoreWithinRange(camera, CAMERASETTING::Exposure, camera.m_Exposure);
    StoreWithinRange(camera, CAMERASETTING::MirrorV, camera.m_MirrorV);
    StoreWithinRange(camera, CAMERASETTING::MirrorH, camera.m_MirrorH);
    StoreSharedSetting(camera.m_ExposureEx, ClampExposureSeconds(camera, LoadSharedSetting(camera.m_ExposureEx)));
}

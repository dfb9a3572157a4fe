#pragma once
// The values a camera takes for each of the settings that the program sends
// it (gains, exposure, mirrors), and the one rule that brings a value from
// outside into them: a settings file, the user's keys, a typed number. A
// value beyond the range becomes its nearer end.
//
// A range is the camera's own minimum and maximum, kept within the width of
// the number its model takes (and within a positive 32-bit number, which is
// what the record stores). A camera that gives no range for a setting (its
// maximum not above its minimum: no object to ask, or a model without the
// setting) takes anything its model's width holds.
#include <cstdint>

class CCameraContext;

enum class CAMERASETTING : uint8_t {
    GlobalGain,
    ColorGainG1,
    ColorGainR,
    ColorGainB,
    ColorGainG2,
    Exposure,
    MirrorV,
    MirrorH,
};

struct SETTINGRANGE {
    int32_t Min = 0;
    int32_t Max = 0;
};

// The colour gain of a channel of the record's order: 0 first green, 1 red,
// 2 blue, 3 second green.
CAMERASETTING ColorGainSetting(int32_t channel);

SETTINGRANGE CameraSettingRange(CCameraContext& camera, CAMERASETTING setting);
// Bits of the number the camera's model takes for a setting: 8 or 16 for
// the gains, 16 or 32 for the exposure; 31 for a USB3-J5 camera's gains,
// which it takes as a signed number. The camera's setters narrow what they
// send to these widths (they are defined beside them).
int32_t GlobalGainBits(const CCameraContext& camera);
int32_t ColorGainBits(const CCameraContext& camera);
int32_t ExposureTimeBits(const CCameraContext& camera);

// value within the setting's range.
int32_t ClampCameraSetting(CCameraContext& camera, CAMERASETTING setting, int64_t value);
// A colour gain (channel as ColorGainSetting) within the channel's range.
int32_t ClampColorGain(CCameraContext& camera, int32_t channel, int64_t value);

// An exposure in seconds within the camera's range in seconds; what is no
// number takes the shortest. A camera without such a range takes any finite
// number of seconds; there, what is not finite becomes 0.
double ClampExposureSeconds(CCameraContext& camera, double seconds);

// Each setting that the record keeps for the camera (the gains, the
// exposure in both units, the mirrors) within the camera's ranges: for the
// values that were read before the camera was known (the program's own
// settings file) or that no reader replaced, once the camera is open.
void KeepCameraSettingsInRange(CCameraContext& camera);

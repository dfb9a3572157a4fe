/*
 * Answers the image settings dialog's questions from fixed tables: camera kinds are looked up in
 * sets, control ids in ranges and slider rows in an array indexed by IMAGESETROW.
 * ImageSetDisabledRanges turns a camera's state into a list of id ranges, against which InRanges
 * tests single ids. Nothing here keeps state; ImageSetRowSetting alone reaches into a camera
 * context, handing out a reference the caller can read or write.
 */
#include "dialogs/ImageSetDlgRules.h"

#include "camera/CameraContext.h"
#include "camera/CameraKind.h"

namespace {

constexpr int32_t kLastKnownKind = 141;
constexpr int32_t kColourSetting = 2;
constexpr int32_t kIrisDrivesExposure = 1;
constexpr int32_t kIrisDrivesGain = 2;

constexpr IDRANGE kBayerControls = {4000, 4012};
constexpr IDRANGE kHueSaturation = {4019, 4024};
// Spans kGlobalGainRow and kColorGainRows together, so an iris that drives the gain takes all five
// gain sliders away at once.
constexpr IDRANGE kGainRows = {4031, 4045};
constexpr IDRANGE kGlobalGainRow = {4031, 4033};
constexpr IDRANGE kColorGainRows = {4034, 4045};
constexpr IDRANGE kExposureRow = {4046, 4048};
constexpr IDRANGE kMirrorH = {4050, 4050};

constexpr KindSet kNoBayerKinds = "1-6, 9, 10, 13-24, 26-32, 105, 129, 130";
constexpr KindSet kNoGlobalGainKinds = "1-6, 14, 17, 24, 28, 32, 129, 130";
constexpr KindSet kColorGainKinds = "34-37, 49-52, 55, 76, 79-84, 96-101, 105, 120-124";
constexpr KindSet kMirrorHKinds =
    "8, 12, 18-23, 25-31, 33, 35, 36, 51, 53, 54, 56-59, 61-69, 74, 75, 77, 80-82, 84, 91, 92, 100-102, 131-139";
constexpr KindSet kPhaseFollowsV =
    "7, 8, 11, 12, 25, 33-47, 49-52, 54-69, 71, 74, 76-83, 85-96, 98-101, 106, 108-111, 113, 115, 116, 119, 123, "
    "124, 126, 128, 140, 141";
constexpr KindSet kPhaseFollowsH = "7, 8, 11, 12, 25, 33, 35, 36, 49-52, 54-69, 74, 77, 80-82, 91, 92, 99-101, 121";

bool Known(int32_t kind)
{
    return kind >= 1 && kind <= kLastKnownKind;
}

}  // namespace

// The enum value is the index, so the entries must stay in IMAGESETROW order. Slider ids step by 3
// to leave room for edit and spin: row 3 has slider 4013, edit 4014 and spin 4015.
const IMAGESETROWINFO kImageSetRows[ISROW_COUNT] = {
    {4004, "B ゲイン", "B gain"},      {4007, "G ゲイン", "G gain"},        {4010, "R ゲイン", "R gain"},
    {4013, "明度", "Brightness"},      {4016, "コントラスト", "Contrast"},  {4019, "色相", "Hue"},
    {4022, "彩度", "Saturation"},      {4025, "シャープネス", "Sharpness"}, {4028, "ガンマ", "Gamma"},
    {4031, "グローバルゲイン", "Global gain"}, {4034, "緑１", "G1"},       {4037, "赤", "R"},
    {4040, "青", "B"},                 {4043, "緑２", "G2"},                {4046, "シャッタースピード", "Shutter speed"},
};

// The tests are independent and only add ranges. Kind 34 with Color 2, AutoIris 0 and
// ExposureControl true gets just the 4050 range, because it is missing from kMirrorHKinds.
std::vector<IDRANGE> ImageSetDisabledRanges(const IMAGESETCAMERA& camera)
{
    const int32_t kind = camera.Kind;
    std::vector<IDRANGE> ranges;
    if (camera.AutoIris == kIrisDrivesGain)
        ranges.push_back(kGainRows);
    if (camera.AutoIris == kIrisDrivesExposure)
        ranges.push_back(kExposureRow);
    if (camera.Color != kColourSetting)
        ranges.insert(ranges.end(), {kBayerControls, kHueSaturation, kColorGainRows});
    // The two sets that list kinds without a control need the Known test, or a kind such as 0 or
    // 142 would keep it. The sets that list kinds with a control disable such a kind by its
    // absence.
    if (!Known(kind) || kNoBayerKinds.Has(kind))
        ranges.push_back(kBayerControls);
    if (!Known(kind) || kNoGlobalGainKinds.Has(kind))
        ranges.push_back(kGlobalGainRow);
    if (!HasColorGainsOfKind(kind))
        ranges.push_back(kColorGainRows);
    if (!camera.ExposureControl)
        ranges.push_back(kExposureRow);
    if (!kMirrorHKinds.Has(kind))
        ranges.push_back(kMirrorH);
    return ranges;
}

bool InRanges(const std::vector<IDRANGE>& ranges, int32_t id)
{
    for (const IDRANGE& range : ranges) {
        if (id >= range.First && id <= range.Last)
            return true;
    }
    return false;
}

bool HasColorGainsOfKind(int32_t kind)
{
    return kColorGainKinds.Has(kind);
}

bool PhaseFollowsMirrorV(int32_t kind)
{
    return kPhaseFollowsV.Has(kind);
}

bool PhaseFollowsMirrorH(int32_t kind)
{
    return kPhaseFollowsH.Has(kind);
}

int32_t& ImageSetRowSetting(CCameraContext& camera, IMAGESETROW row)
{
    switch (row) {
    case ISROW_BAYER_B: return camera.m_BayerRGain;
    case ISROW_BAYER_G: return camera.m_BayerGGain;
    case ISROW_BAYER_R: return camera.m_BayerBGain;
    case ISROW_BRIGHTNESS: return camera.m_Brightness;
    case ISROW_CONTRAST: return camera.m_Contrast;
    case ISROW_HUE: return camera.m_Hue;
    case ISROW_SATURATION: return camera.m_Saturation;
    case ISROW_SHARPNESS: return camera.m_Sharpness;
    case ISROW_GAMMA: return camera.m_Gamma;
    case ISROW_GLOBALGAIN: return camera.m_GlobalGain;
    case ISROW_COLORGAIN_G1: return camera.m_ColorGain[0];
    case ISROW_COLORGAIN_R: return camera.m_ColorGain[1];
    case ISROW_COLORGAIN_B: return camera.m_ColorGain[2];
    case ISROW_COLORGAIN_G2: return camera.m_ColorGain[3];
    // Takes ISROW_EXPOSURE and also ISROW_COUNT, so a caller must rule out the not-found result of
    // ImageSetRowOfEdit first.
    default: return camera.m_Exposure;
    }
}

IMAGESETROW ImageSetRowOfEdit(int32_t editId)
{
    for (int32_t row = 0; row < ISROW_COUNT; ++row) {
        // Edit 4014 matches slider 4013 and gives row 3, brightness.
        if (kImageSetRows[row].SliderId + 1 == editId)
            return IMAGESETROW(row);
    }
    return ISROW_COUNT;
}

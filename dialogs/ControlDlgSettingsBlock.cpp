/*
 * Takes a snapshot of a camera's image settings and puts it back when a settings dialog is
 * cancelled. SaveImageSettings fills the block, RestoreImageSettings returns most of it to the
 * camera's fields, and PutCameraBack and PutCoolingBack then send values to the camera itself.
 * Gains and exposure are saved with the rest but come back only through PutCameraBack. The fields
 * are shared with running threads, so the numeric ones go through the shared-setting helpers.
 */
#include "dialogs/ControlDlgSettingsBlock.h"

#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "camera/CameraSettingRange.h"
#include "dialogs/DialogControls.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/SharedSetting.h"

#include <algorithm>
#include <iterator>

namespace {

// The heads whose sensor is held at a target temperature.
constexpr KindSet kTargetTemperatureKinds = "16, 18-21, 26, 27, 30, 31";

// The block's fields in both directions: copy(camera field, block field).
template <class Camera, class Block, class Copy>
void EachSetting(Camera& c, Block& b, Copy copy)
{
    // One list serves saving and restoring, so a setting added here is handled in both directions.
    // The copy function decides the direction and does the shared access. Arrays, gains and
    // exposure are not in the list and are treated separately.
    copy(c.m_Brightness, b.Brightness);
    copy(c.m_Contrast, b.Contrast);
    copy(c.m_Hue, b.Hue);
    copy(c.m_Saturation, b.Saturation);
    copy(c.m_Sharpness, b.Sharpness);
    copy(c.m_Gamma, b.Gamma);
    copy(c.m_BayerRGain, b.BayerRGain);
    copy(c.m_BayerGGain, b.BayerGGain);
    copy(c.m_BayerBGain, b.BayerBGain);
    copy(c.m_BayerMode, b.BayerMode);
    copy(c.m_BayerAutoWB, b.BayerAutoWB);
    copy(c.m_BayerArea, b.BayerArea);
    copy(c.m_MirrorV, b.MirrorV);
    copy(c.m_MirrorH, b.MirrorH);
    copy(c.m_BinaryFlg, b.BinaryFlg);
    copy(c.m_BinaryType, b.BinaryType);
    copy(c.m_Binary, b.Binary);
    copy(c.m_AutoIris, b.AutoIris);
    copy(c.m_AILevel, b.AILevel);
    copy(c.m_DotFilterOn, b.DotFilterOn);
    copy(c.m_FilterOn, b.FilterOn);
    copy(c.m_InnerMaskFilterOn, b.InnerMaskFilterOn);
    copy(c.m_RawImage, b.RawImage);
    copy(c.m_Peltier, b.Peltier);
    copy(c.m_TargetTemp, b.TargetTemp);
    copy(c.m_HistogramFlg, b.HistogramFlg);
    copy(c.m_HistogramAuto, b.HistogramAuto);
    copy(c.m_HistogramMin, b.HistogramMin);
    copy(c.m_HistogramMax, b.HistogramMax);
}

// A value of the block within the camera's range, stored whole in field.
int32_t StoreCameraSetting(CCameraContext& camera, CAMERASETTING setting, int32_t& field, int32_t value)
{
    // The range is applied before the store, so other threads never see an out-of-range value from
    // here. The kept value is returned so that the camera is sent the same number as the field
    // holds.
    const int32_t kept = ClampCameraSetting(camera, setting, value);
    StoreSharedSetting(field, kept);
    return kept;
}

}  // namespace

IMAGESETTINGSBLOCK SaveImageSettings(const CCameraContext& camera)
{
    // Capture, worker and display threads change some of these fields meanwhile.
    IMAGESETTINGSBLOCK block = {};
    EachSetting(camera, block, [](const int32_t& field, int32_t& saved) { saved = LoadSharedSetting(field); });
    for (int32_t i = 0; i < 4; ++i)
        block.AIArea[i] = LoadSharedSetting(camera.m_AIArea[i]);
    std::copy(std::begin(camera.m_MaskFile), std::end(camera.m_MaskFile), block.MaskFile);
    block.GlobalGain = LoadSharedSetting(camera.m_GlobalGain);
    for (int32_t i = 0; i < 4; ++i)
        block.ColorGain[i] = LoadSharedSetting(camera.m_ColorGain[i]);
    block.Exposure = LoadSharedSetting(camera.m_Exposure);
    block.ExposureEx = LoadSharedSetting(camera.m_ExposureEx);
    return block;
}

// Writes the block back into the fields without clamping and sends nothing to the camera's
// setters. Gains and exposure are left as they are.
void RestoreImageSettings(CCameraContext& camera, const IMAGESETTINGSBLOCK& block)
{
    // The display thread reads some of these fields while the dialog puts them back.
    EachSetting(camera, block, [](int32_t& field, const int32_t& saved) { StoreSharedSetting(field, saved); });
    for (int32_t i = 0; i < 4; ++i)
        StoreSharedSetting(camera.m_AIArea[i], block.AIArea[i]);
    std::copy(std::begin(block.MaskFile), std::end(block.MaskFile), camera.m_MaskFile);
    // Comes last, so that what is published already contains all the restored values.
    camera.PublishFrameSettings();
}

// Stores the mirror, gain and exposure values within the camera's range and passes them to the
// camera. The saved iris mode decides which part is put back: mode 0 both, mode 1 only the gains,
// mode 2 only the exposure.
void PutCameraBack(CCameraContext& camera, const IMAGESETTINGSBLOCK& block)
{
    camera.SetMirrorV(StoreCameraSetting(camera, CAMERASETTING::MirrorV, camera.m_MirrorV, block.MirrorV));
    camera.SetMirrorH(StoreCameraSetting(camera, CAMERASETTING::MirrorH, camera.m_MirrorH, block.MirrorH));
    if (block.AutoIris != 2) {
        camera.SetGlobalGain(
            uint32_t(StoreCameraSetting(camera, CAMERASETTING::GlobalGain, camera.m_GlobalGain, block.GlobalGain)));
        int32_t gains[4];
        for (int32_t i = 0; i < 4; ++i)
            gains[i] = StoreCameraSetting(camera, ColorGainSetting(i), camera.m_ColorGain[i], block.ColorGain[i]);
        // The order of the four gains is fixed: 0 is G1, 1 is R, 2 is B and 3 is G2.
        camera.SetColorGainG1(uint32_t(gains[0]));
        camera.SetColorGainR(uint32_t(gains[1]));
        camera.SetColorGainB(uint32_t(gains[2]));
        camera.SetColorGainG2(uint32_t(gains[3]));
    }
    if (block.AutoIris != 1) {
        // Both forms of the exposure are stored, but the camera gets just one: seconds if it
        // supports them, otherwise the integer value.
        const int32_t exposure = StoreCameraSetting(camera, CAMERASETTING::Exposure, camera.m_Exposure, block.Exposure);
        const double seconds = ClampExposureSeconds(camera, block.ExposureEx);
        StoreSharedSetting(camera.m_ExposureEx, seconds);
        if (camera.IsExposureTimeSecSupported())
            camera.SetExposureTimeSec(seconds);
        else
            camera.SetExposureTime(uint32_t(exposure));
    }
}

// Takes two snapshots, block from before the dialog and left from when it closed, and sends only
// what differs. The camera's own fields would not do for the comparison, as they have been
// restored by now.
void PutCoolingBack(CCameraContext& camera, const IMAGESETTINGSBLOCK& block, const IMAGESETTINGSBLOCK& left)
{
    if (left.Peltier != block.Peltier)
        camera.SetPeltier(block.Peltier);
    // The pointer stays null for other camera kinds, and for a J5 kind without a driver object;
    // both stop after the Peltier switch.
    CRadUvaU3J5Base* j5 = camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
    if (!j5)
        return;
    // The target temperature is sent only to the heads in the kind list, even if the value was
    // changed for another one.
    if (left.TargetTemp != block.TargetTemp && kTargetTemperatureKinds.Has(camera.m_Kind))
        j5->SetSensorTemperature(block.TargetTemp);
    if (left.InnerMaskFilterOn != block.InnerMaskFilterOn)
        j5->SetDefectPixelCorrection(block.InnerMaskFilterOn);
}

#include "dialogs/ControlDlgSettingsBlock.h"

#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/DialogControls.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace {

// The heads whose sensor is held at a target temperature.
constexpr KindSet kTargetTemperatureKinds = "16, 18-21, 26, 27, 30, 31";

// The block's fields in both directions: copy(camera field, block field).
template <class Camera, class Block, class Copy>
void EachSetting(Camera& c, Block& b, Copy copy)
{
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

}  // namespace

IMAGESETTINGSBLOCK SaveImageSettings(const CCameraContext& camera)
{
    IMAGESETTINGSBLOCK block = {};
    EachSetting(camera, block, [](const int32_t& field, int32_t& saved) { saved = field; });
    std::copy(std::begin(camera.m_AIArea), std::end(camera.m_AIArea), block.AIArea);
    std::copy(std::begin(camera.m_MaskFile), std::end(camera.m_MaskFile), block.MaskFile);
    block.GlobalGain = LoadSharedSetting(camera.m_GlobalGain);
    for (int i = 0; i < 4; ++i)
        block.ColorGain[i] = camera.m_ColorGain[i];
    block.Exposure = LoadSharedSetting(camera.m_Exposure);
    block.ExposureEx = camera.m_ExposureEx;
    return block;
}

void RestoreImageSettings(CCameraContext& camera, const IMAGESETTINGSBLOCK& block)
{
    // The display thread reads some of these fields while the dialog puts them back.
    EachSetting(camera, block, [](int32_t& field, const int32_t& saved) { StoreSharedSetting(field, saved); });
    for (int32_t i = 0; i < 4; ++i)
        std::atomic_ref<double>(camera.m_AIArea[i]).store(block.AIArea[i]);
    std::copy(std::begin(block.MaskFile), std::end(block.MaskFile), camera.m_MaskFile);
    camera.PublishFrameSettings();
}

void PutCameraBack(CCameraContext& camera, const IMAGESETTINGSBLOCK& block)
{
    camera.SetMirrorV(block.MirrorV);
    camera.SetMirrorH(block.MirrorH);
    if (block.AutoIris != 2) {
        StoreSharedSetting(camera.m_GlobalGain, block.GlobalGain);
        for (int i = 0; i < 4; ++i)
            camera.m_ColorGain[i] = block.ColorGain[i];
        camera.SetGlobalGain(uint32_t(block.GlobalGain));
        camera.SetColorGainG1(uint32_t(block.ColorGain[0]));
        camera.SetColorGainR(uint32_t(block.ColorGain[1]));
        camera.SetColorGainB(uint32_t(block.ColorGain[2]));
        camera.SetColorGainG2(uint32_t(block.ColorGain[3]));
    }
    if (block.AutoIris != 1) {
        StoreSharedSetting(camera.m_Exposure, block.Exposure);
        camera.m_ExposureEx = block.ExposureEx;
        if (camera.IsExposureTimeSecSupported())
            camera.SetExposureTimeSec(block.ExposureEx);
        else
            camera.SetExposureTime(uint32_t(block.Exposure));
    }
}

void PutCoolingBack(CCameraContext& camera, const IMAGESETTINGSBLOCK& block, const IMAGESETTINGSBLOCK& left)
{
    if (left.Peltier != block.Peltier)
        camera.SetPeltier(block.Peltier);
    CRadUvaU3J5Base* j5 = camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
    if (!j5)
        return;
    if (left.TargetTemp != block.TargetTemp && kTargetTemperatureKinds.Has(camera.m_Kind))
        j5->SetSensorTemperature(block.TargetTemp);
    if (left.InnerMaskFilterOn != block.InnerMaskFilterOn)
        j5->SetDefectPixelCorrection(block.InnerMaskFilterOn);
}

#pragma once
// The image settings of a camera as the image-settings dialogs change them,
// kept around such a dialog so that Cancel can put them back: the settings
// block with the gains and the exposure beside it.
#include <cstdint>

class CCameraContext;

struct IMAGESETTINGSBLOCK {
    int32_t Brightness, Contrast, Hue, Saturation, Sharpness, Gamma;
    int32_t BayerRGain, BayerGGain, BayerBGain, BayerMode, BayerAutoWB, BayerArea;
    int32_t MirrorV, MirrorH;
    int32_t BinaryFlg, BinaryType, Binary;
    int32_t AutoIris;
    double AIArea[4];
    int32_t AILevel, DotFilterOn, FilterOn;
    char16_t MaskFile[260];
    int32_t InnerMaskFilterOn, RawImage, Peltier, TargetTemp;
    int32_t HistogramFlg, HistogramAuto, HistogramMin, HistogramMax;
    // Beside the block.
    int32_t GlobalGain;
    int32_t ColorGain[4];  // G1, R, B, G2
    int32_t Exposure;
    double ExposureEx;
};

// The camera's settings now.
IMAGESETTINGSBLOCK SaveImageSettings(const CCameraContext& camera);
// The settings block back as it was (the gains and exposure are left to
// PutCameraBack).
void RestoreImageSettings(CCameraContext& camera, const IMAGESETTINGSBLOCK& block);
// After a cancelled dialog that drove the camera live: the mirrors from the
// block; unless the auto iris works by gain, the global and colour gains
// (G1, R, B, G2); unless it works by exposure, the exposure, in seconds
// where the camera takes seconds. Settings and camera both, each within the
// camera's range and stored whole (processing threads read them).
void PutCameraBack(CCameraContext& camera, const IMAGESETTINGSBLOCK& block);
// After a cancelled dialog: the cooler switch, the target temperature and
// the in-camera correction that the dialog changed (left holds them as the
// dialog left them) go to the camera again as they are in block.
void PutCoolingBack(CCameraContext& camera, const IMAGESETTINGSBLOCK& block, const IMAGESETTINGSBLOCK& left);

#pragma once
// The settings of one camera that frame processing reads, fixed at one
// moment. The user-interface thread publishes a new snapshot after every
// change (CCameraContext::PublishFrameSettings); a processing pass takes
// one snapshot and reads nothing else of them, so each frame sees one
// consistent set, never half of a change.
#include <cstdint>
#include <vector>

struct FRAMESETTINGS {
    int32_t Brightness = 0;
    int32_t Contrast = 0;
    int32_t Hue = 0;
    int32_t Saturation = 0;
    int32_t Sharpness = 0;
    int32_t Gamma = 0;
    int32_t BayerRGain = 0;
    int32_t BayerGGain = 0;
    int32_t BayerBGain = 0;
    int32_t BayerMode = 0;
    int32_t BayerArea = 0;
    int32_t MirrorV = 0;
    int32_t FlipV = 0;  // the vertical flip done in software (NeedSoftwareFlipV)
    int32_t RawImage = 0;
    int32_t HistogramFlg = 0;
    // IsMonochromeSensor() as the last capture start read it (-1: unknown):
    // a frame never reads the device.
    int32_t MonochromeSensor = -1;
    uint8_t ToneTable8[4][256] = {};
    uint16_t ToneTable10[1024] = {};
};

// The histogram range of the tone stretch as one value: the capture thread's
// automatic range, or the stored "Histogram.Min" and "Histogram.Max" as last
// published.
struct HISTOGRAMRANGE {
    int32_t Min = 0;
    int32_t Max = 0;
};

// The grey-level counts of the current frame, one per level; the array keeps
// its length, so a reader never reads past it whatever level count it
// expects. The capture thread stores each count as one whole value.
struct HISTOGRAMBUFFER {
    std::vector<uint32_t> Counts;
};

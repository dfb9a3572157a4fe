#pragma once
// ImgApplyLut: the per-pixel picture adjustments of the live view. One block
// carries the settings of all of them; its mode picks one per call: hue,
// saturation and lightness (HueSaturation.h), gamma, the caller's tables,
// contrast, unsharp-mask sharpening (Sharpen.h) and brightness.
#include <cstddef>
#include <cstdint>

#include "imaging/BandPool.h"
#include "imaging/ImageOp.h"

enum LUTMODE : int32_t {
    LUT_HSL = 1,
    LUT_GAMMA = 2,
    LUT_TABLE = 3,
    LUT_CONTRAST = 4,
    LUT_SHARPEN = 5,
    LUT_BRIGHTNESS = 6,
};

// Parameter block of type IMGPARAM_LUT.
struct IMGLUTPARAM {
    uint32_t size;  // 96
    int32_t type;   // IMGPARAM_LUT
    int32_t reserved;
    int32_t mode;          // LUTMODE
    int32_t dataBits;      // significant bits of 16-bit samples: 10, 12, 13, 14 or 16
    int32_t rightAligned;  // 16-bit images: 0 = samples use the full 16-bit range
    int32_t hue;           // LUT_HSL: degrees
    int32_t lightness;     // LUT_HSL
    int32_t saturation;    // LUT_HSL
    int32_t gamma;         // LUT_GAMMA: hundredths, 100 neutral
    const uint8_t* lutGrey;   // LUT_TABLE, 8-bit images: 256 entries
    const uint8_t* lutRed;    // LUT_TABLE, 24- and 32-bit images: 256 entries each
    const uint8_t* lutGreen;
    const uint8_t* lutBlue;
    const uint16_t* lut16;    // LUT_TABLE, 16-, 48- and 64-bit images: M entries
    int32_t contrast;       // LUT_CONTRAST: step, 0 neutral
    int32_t sharpRadius;    // LUT_SHARPEN: box radius
    int32_t sharpStrength;  // LUT_SHARPEN: tenths
    int32_t brightness;     // LUT_BRIGHTNESS: step, 0 neutral
};
static_assert(sizeof(IMGLUTPARAM) == IMGPARAM_LUT_SIZE);
static_assert(offsetof(IMGLUTPARAM, lutGrey) == 40 && offsetof(IMGLUTPARAM, contrast) == 80);

// Fills a block with the defaults (mode 0, 10 data bits, right-aligned,
// gamma 100, radius 2, everything else 0) and returns it.
IMGLUTPARAM* InitImgLutParam(IMGLUTPARAM* block);

// dst and src with the same bit count; the same image except for LUT_SHARPEN.
IMGRESULT ImgApplyLut(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                      intptr_t user);
// ImgApplyLut with the kernels of a processor feature word (CpuInfo.h): the
// sharpening and hue-saturation byte rows.
// With a pool, the table modes map rows in bands on it (the same pixels).
IMGRESULT ImgApplyLutFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param,
                         CBandPool* pool = nullptr);

// How ImgApplyLut sees the samples of one bit count.
struct LUTLAYOUT {
    int32_t sampleBytes;   // 1 or 2
    int32_t channels;      // worked channels per pixel: 1 or 3 (blue, green, red)
    int32_t pixelSamples;  // samples per pixel: 1, 3 or 4 (the fourth is never written)
    uint32_t range;        // M: 256, 2^dataBits or 0x10000
    bool hasKernel;        // false: accepted, but modes 2 to 6 leave the image as it was
};

// The kernel choice by bit counts, alignment, data bits and mode: IMG_OK with
// the layout, IMG_ERR_FORMAT or IMG_ERR_MODE.
IMGRESULT ChooseLutLayout(int32_t dstBitCount, int32_t srcBitCount, const IMGLUTPARAM& block, LUTLAYOUT* layout);

#pragma once
// 16-bit camera data to 8-bit pictures (ImgReduceTo8) and mirroring of an
// image in place (ImgMirror), with the shared IMGFLIPPARAM block.
#include <cstdint>

#include "imaging/BandPool.h"
#include "imaging/ImageOp.h"

// Block of type IMGPARAM_FLIP; the defaults are those used for
// IMGPARAM_DEFAULT.
struct IMGFLIPPARAM {
    uint32_t size = IMGPARAM_FLIP_SIZE;
    int32_t type = IMGPARAM_FLIP;
    int32_t flipVertical = 0;    // reverse the row order
    int32_t flipHorizontal = 0;  // reverse the pixels of each row (ImgMirror)
    int32_t dataBits = IMGDATABITS_DEFAULT;  // ImgReduceTo8: 10, 12, 13, 14 or 16
    int32_t rightAligned = 1;  // ImgReduceTo8: samples hold N-bit values in their low bits
};
static_assert(sizeof(IMGFLIPPARAM) == IMGPARAM_FLIP_SIZE);

// A 16-bit source into an 8-bit grey or a 24-bit destination (the grey
// value in blue, green and red). Each byte is the low 8 bits of the sample
// shifted right by N - 8, or its high byte with 16 data bits or full-range
// samples; no rounding, no saturation.
IMGRESULT ImgReduceTo8(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                       intptr_t user);

// Mirrors the ROI of dst in place: upside down, left-right or both (turned by
// 180 degrees). Any layout; whole pixels move. Neither flag: IMG_ERR_MODE.
IMGRESULT ImgMirror(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved, intptr_t user);

// The two operations with the kernels a given feature word allows.
// With a pool, the rows are reduced in bands on it (the same pixels).
IMGRESULT ImgReduceTo8For(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param,
                          CBandPool* pool = nullptr);
IMGRESULT ImgMirrorFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGPARAM* param);

#pragma once
// ImgGradientFill: paints a two-colour horizontal gradient into the ROI of a
// 24-bit image (the options dialog's banner).
#include <cstdint>

#include "imaging/ImageOp.h"

// Parameter block of type IMGPARAM_FILL. Colours are blue, green, red and a
// byte that is not read.
struct IMGFILLPARAM {
    uint32_t size;  // 20
    int32_t type;   // IMGPARAM_FILL
    int32_t reserved;
    uint8_t startColor[4];  // at the left edge of the ROI
    uint8_t endColor[4];    // towards which the gradient runs at the right edge
};
static_assert(sizeof(IMGFILLPARAM) == IMGPARAM_FILL_SIZE);

// Black to white.
IMGFILLPARAM* InitImgFillParam(IMGFILLPARAM* block);

// Column k of the ROI (width n) gets start + trunc(k * (end - start) / n) per
// channel: the left column is the start colour, the right one stops a step
// short of the end colour.
IMGRESULT ImgGradientFill(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                          intptr_t user);

/*
 * Fills the ROI of a 24-bit image with a horizontal gradient by computing one row and copying it
 * into each ROI row.
 */
#include "imaging/GradientFill.h"

#include <cmath>
#include <vector>

#include "imaging/RoiRows.h"

IMGFILLPARAM* InitImgFillParam(IMGFILLPARAM* block)
{
    *block = {IMGPARAM_FILL_SIZE, IMGPARAM_FILL, 0, {0, 0, 0, 0}, {255, 255, 255, 0}};
    return block;
}

IMGRESULT ImgGradientFill(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    bool useDefaults = false;
    if (IMGRESULT r =
            ImgCheckCall({dst, src, param, ImgSource::None, IMGPARAM_FILL, IMGPARAM_FILL_SIZE}, &useDefaults);
        r != IMG_OK)
        return r;
    IMGFILLPARAM local;
    const IMGFILLPARAM& p = *ImgResolveBlock(param, useDefaults, local, InitImgFillParam);
    if (dst->bitCount != 24)
        return IMG_ERR_FORMAT;
    const IMGEXTENT e = ImgRoiExtent(*dst);
    // One row of the gradient, copied into every ROI row.
    std::vector<uint8_t> row(size_t(e.width) * 3);
    for (int c = 0; c < 3; ++c) {
        // The signed difference lets a channel fall as well as rise. From 0 to 255 over 4 columns
        // the step is 63.75, giving 0, 63, 127, 191; from 255 to 0 it gives 255, 192, 128, 64.
        const double step = double(int32_t(p.endColor[c]) - int32_t(p.startColor[c])) / e.width;
        for (int32_t k = 0; k < e.width; ++k)
            row[size_t(k) * 3 + c] = uint8_t(p.startColor[c] + int32_t(std::trunc(k * step)));
    }
    for (int32_t y = 0; y < e.height; ++y)
        std::copy(row.begin(), row.end(), ImgRoiRow(*dst, y));
    return IMG_OK;
}

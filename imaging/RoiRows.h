#pragma once
// Row access inside a region of interest, shared by the pixel-to-pixel
// operations: they work on the smaller of the two ROI widths by the smaller
// of the two ROI heights, counted from each ROI's own top-left corner.
#include <algorithm>
#include <cstdint>

#include "imaging/ImageOp.h"

struct IMGEXTENT {
    int32_t width;
    int32_t height;
};

inline IMGEXTENT ImgRoiExtent(const IMGDESC& d) { return {ImgRoiWidth(d), ImgRoiHeight(d)}; }

inline IMGEXTENT ImgCommonExtent(const IMGDESC& a, const IMGDESC& b)
{
    return {std::min(ImgRoiWidth(a), ImgRoiWidth(b)), std::min(ImgRoiHeight(a), ImgRoiHeight(b))};
}

// First byte of the ROI's row y (y counted from the ROI's top, in memory order).
inline uint8_t* ImgRoiRow(const IMGDESC& d, int32_t y)
{
    return ImgRow(d, d.roi.top + y) + intptr_t(d.roi.left) * ImgBytesPerPixel(d.bitCount);
}

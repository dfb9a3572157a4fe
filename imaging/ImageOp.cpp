#include "imaging/ImageOp.h"

#include <cstdlib>

namespace {

// Bytes one row of pixels takes, rounded up to whole bytes; 0 while the width
// or the bit count is not known to be positive.
int64_t RowBytes(const IMGDESC& desc)
{
    if (desc.width <= 0 || desc.bitCount <= 0)
        return 0;
    return (int64_t(desc.width) * desc.bitCount + 7) / 8;
}

}  // namespace

IMGRESULT CheckImgDesc(const IMGDESC* desc)
{
    if (desc->width == 0)
        return IMG_ERR_WIDTH;
    if (desc->height == 0)
        return IMG_ERR_HEIGHT;
    // Rows closer together than a row's bytes would make every row run into
    // the next and the last past the pixel block.
    if (desc->stride == 0 || std::abs(int64_t(desc->stride)) < RowBytes(*desc))
        return IMG_ERR_STRIDE;
    if (desc->bitCount == 0)
        return IMG_ERR_FORMAT;
    if (!desc->bits)
        return IMG_ERR_NOBITS;
    const IMGRECT& r = desc->roi;
    const bool inside = r.left >= 0 && r.top >= 0 && r.right >= 1 && r.bottom >= 1 && r.left < desc->width
                        && r.right <= desc->width && r.top < desc->height && r.bottom <= desc->height
                        && r.left < r.right && r.top < r.bottom;
    return inside ? IMG_OK : IMG_ERR_ROI;
}

IMGRESULT ImgCheckCall(const IMGCALL& call, bool* useDefaults)
{
    *useDefaults = false;
    const bool needSource = call.source == ImgSource::Required;
    if (!call.dst || !call.param || (needSource && !call.src))
        return IMG_ERR_NULL;
    if (call.dst->size < IMGDESC_SIZE)
        return IMG_ERR_SIZE;
    if (needSource && call.src->size < IMGDESC_SIZE)
        return IMG_ERR_SIZE;
    if (call.param->type == IMGPARAM_DEFAULT)
        *useDefaults = true;
    else if (call.param->type != call.type)
        return IMG_ERR_PARAMTYPE;
    else if (call.param->size < call.leastSize)
        return IMG_ERR_SIZE;
    if (IMGRESULT r = CheckImgDesc(call.dst); r != IMG_OK)
        return r;
    if (call.source != ImgSource::None && call.src)
        return CheckImgDesc(call.src);
    return IMG_OK;
}

int32_t ImgBytesPerPixel(int32_t bitCount)
{
    switch (bitCount) {
    case 8: return 1;
    case 16: return 2;
    case 24: return 3;
    case 32: return 4;
    case 48: return 6;
    case 64: return 8;
    default: return 0;
    }
}

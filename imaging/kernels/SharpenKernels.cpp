/*
 * Sharpens byte samples one at a time: the column sums within radius pixels, ch entries apart,
 * form the box for SharpenByte.
 */
#include "imaging/kernels/SharpenKernels.h"


void SharpenByteRowPlain(const uint8_t* src, uint8_t* dst, const SHARPENBYTEROW& r)
{
    const ptrdiff_t ch = r.channels;
    for (size_t i = r.first; i < r.last; ++i) {
        uint32_t box = 0;
        for (int32_t k = -r.radius; k <= r.radius; ++k)
            box += r.columns[i + k * ch];
        dst[i] = SharpenByte(src[i], box, r);
    }
}

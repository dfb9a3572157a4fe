/*
 * Passes each pixel's first three bytes through HslBytePixel and stores the packed result lowest
 * byte first, stepping by pixelBytes.
 */
#include "imaging/kernels/HslKernels.h"


void HslByteRowPlain(const uint8_t* src, uint8_t* dst, size_t n, int32_t pixelBytes, const HSLBYTETABLES& t)
{
    for (size_t x = 0; x < n; ++x, src += pixelBytes, dst += pixelBytes) {
        const uint32_t v = HslBytePixel(src[0], src[1], src[2], t);
        dst[0] = uint8_t(v);
        dst[1] = uint8_t(v >> 8);
        dst[2] = uint8_t(v >> 16);
    }
}

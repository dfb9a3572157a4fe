/*
 * Converts a row of 16-bit samples pixel by pixel: YuvRowPlain finds the chroma pair of a column
 * and YuvPixel mixes it with the luma.
 */
#include "imaging/kernels/YuvKernels.h"

namespace {

uint8_t Clamp255(double value)
{
    const int32_t t = int32_t(value);  // toward zero
    return uint8_t(t < 0 ? 0 : t > 255 ? 255 : t);
}

int32_t Chroma(uint16_t sample)
{
    return int32_t(sample >> 8) - 128;
}

}  // namespace

void YuvPixel(int32_t y, int32_t u, int32_t v, uint8_t* bgr)
{
    const double Y = y, U = u, V = v;
    bgr[0] = Clamp255(Y + 2.032 * U);
    bgr[1] = Clamp255(Y - 0.395 * U - 0.581 * V);
    bgr[2] = Clamp255(Y + 1.14 * V);
}

void YuvRowPlain(const uint16_t* src, uint8_t* dst, int32_t n)
{
    for (int32_t j = 0; j < n; ++j) {
        const int32_t even = j & ~1;
        const int32_t u = Chroma(src[even]);
        // With n = 5, column 4 has no partner, so src[5] is not read.
        const int32_t v = even + 1 < n ? Chroma(src[even + 1]) : 0;
        YuvPixel(src[j] & 0xFF, u, v, dst + 3 * j);
    }
}

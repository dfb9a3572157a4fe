/*
 * Scalar row loops that define the result; the AVX2 kernels call them for the pixels left after
 * their last whole block, so both must round and compare alike.
 */
#include "imaging/kernels/BinarizeKernels.h"


void GreyRowPlain(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x, src += pixelBytes)
        out[x] = uint8_t(BrightnessSum(src) / 100);
}

void BrightnessThresholdRowPlain(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out)
{
    // The sum is compared as signed: against an unsigned one, a limit of -1 would turn into a huge
    // number and black pixels would no longer give 255.
    for (size_t x = 0; x < n; ++x, src += pixelBytes)
        out[x] = int32_t(BrightnessSum(src)) > limit ? 255 : 0;
}

void ByteThresholdRowPlain(const uint8_t* src, int32_t stride, size_t n, int32_t limit, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x, src += stride)
        out[x] = int32_t(*src) > limit ? 255 : 0;
}

void GreyThresholdRowPlain(const uint8_t* src, size_t n, int32_t limit, uint8_t* out)
{
    ByteThresholdRowPlain(src, 1, n, limit, out);
}

void WordThresholdRow(const uint16_t* src, size_t n, int32_t limit, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = int32_t(src[x]) > limit ? 255 : 0;
}

void ExpandGreyRow(const uint8_t* grey, size_t n, int32_t pixelBytes, uint8_t* dst)
{
    // A fourth byte, if the pixel has one, keeps its old value.
    for (size_t x = 0; x < n; ++x, dst += pixelBytes)
        dst[0] = dst[1] = dst[2] = grey[x];
}

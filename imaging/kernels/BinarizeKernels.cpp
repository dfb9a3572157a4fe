#include "imaging/kernels/BinarizeKernels.h"

#include "imaging/kernels/KernelChoice.h"

void GreyRowPlain(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x, src += pixelBytes)
        out[x] = uint8_t(BrightnessSum(src) / 100);
}

void GreyRow(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out)
{
    if (KernelFeatures() & CPU_AVX2)
        GreyRowAvx2(src, pixelBytes, n, out);
    else
        GreyRowPlain(src, pixelBytes, n, out);
}

void BrightnessThresholdRowPlain(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x, src += pixelBytes)
        out[x] = int32_t(BrightnessSum(src)) > limit ? 255 : 0;
}

void BrightnessThresholdRow(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out)
{
    if (KernelFeatures() & CPU_AVX2)
        BrightnessThresholdRowAvx2(src, pixelBytes, n, limit, out);
    else
        BrightnessThresholdRowPlain(src, pixelBytes, n, limit, out);
}

void ByteThresholdRowPlain(const uint8_t* src, int32_t stride, size_t n, int32_t limit, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x, src += stride)
        out[x] = int32_t(*src) > limit ? 255 : 0;
}

void ByteThresholdRow(const uint8_t* src, int32_t stride, size_t n, int32_t limit, uint8_t* out)
{
    if (stride == 1 && (KernelFeatures() & CPU_AVX2))
        ByteThresholdRowAvx2(src, n, limit, out);
    else
        ByteThresholdRowPlain(src, stride, n, limit, out);
}

void WordThresholdRow(const uint16_t* src, size_t n, int32_t limit, uint8_t* out)
{
    for (size_t x = 0; x < n; ++x)
        out[x] = int32_t(src[x]) > limit ? 255 : 0;
}

void ExpandGreyRow(const uint8_t* grey, size_t n, int32_t pixelBytes, uint8_t* dst)
{
    for (size_t x = 0; x < n; ++x, dst += pixelBytes)
        dst[0] = dst[1] = dst[2] = grey[x];
}

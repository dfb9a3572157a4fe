#include "imaging/kernels/LutKernels.h"

#include <algorithm>
#include <cstring>

#include "imaging/kernels/KernelChoice.h"

void LutRowBytesPlain(const uint8_t* src, uint8_t* dst, size_t n, const uint8_t* lut)
{
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v;
        std::memcpy(&v, src + i, 8);
        uint64_t out = 0;
        for (int k = 0; k < 8; ++k)
            out |= uint64_t(lut[(v >> (8 * k)) & 0xFF]) << (8 * k);
        std::memcpy(dst + i, &out, 8);
    }
    for (; i < n; ++i)
        dst[i] = lut[src[i]];
}

void LutRowBytes(const uint8_t* src, uint8_t* dst, size_t n, const uint8_t* lut)
{
    if (KernelFeatures() & CPU_AVX2)
        LutRowBytesAvx2(src, dst, n, lut);
    else
        LutRowBytesPlain(src, dst, n, lut);
}

void LutRowBgr(const uint8_t* src, uint8_t* dst, size_t pixels, int32_t pixelBytes, const uint8_t* blue,
               const uint8_t* green, const uint8_t* red)
{
    for (size_t x = 0; x < pixels; ++x, src += pixelBytes, dst += pixelBytes) {
        const uint8_t b = blue[src[0]], g = green[src[1]], r = red[src[2]];
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
    }
}

void LutRowWords(const uint16_t* src, uint16_t* dst, size_t pixels, int32_t pixelSamples, const uint16_t* lut,
                 uint32_t entries)
{
    const uint32_t last = entries - 1;
    auto map = [&](uint16_t s) { return lut[std::min<uint32_t>(s, last)]; };
    if (pixelSamples != 4) {
        const size_t n = pixels * size_t(pixelSamples);
        for (size_t i = 0; i < n; ++i)
            dst[i] = map(src[i]);
        return;
    }
    for (size_t x = 0; x < pixels; ++x, src += 4, dst += 4) {
        const uint16_t b = map(src[0]), g = map(src[1]), r = map(src[2]);
        dst[0] = b;
        dst[1] = g;
        dst[2] = r;
    }
}

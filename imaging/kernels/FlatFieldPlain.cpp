/*
 * Stretches 16-bit pixels between a dark and a bright reference. The dispatcher lets the AVX2
 * kernel do whole groups of eight, then gives the rest to the scalar loop, which does the entire
 * span when that kernel returns 0.
 */
#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/FlatFieldKernels.h"

#include "imaging/CpuInfo.h"

void FlatFieldSpan16Plain(uint16_t* pixels, const uint16_t* dark, const uint16_t* bright, int32_t count,
                          int32_t step, int32_t shift, double scale)
{
    const double top = scale - 1.0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = pixels[i] >> shift;
        const int32_t d = dark[i * step] >> shift;
        const int32_t b = bright[i * step] >> shift;
        const int32_t range = b - d;
        // A divisor of 1 avoids dividing by zero; line end keeps the old pixel then. Otherwise p
        // 150, d 100, b 300 and scale 256 give 50 * 256 / 200 = 64.
        const double divisor = double(range == 0 ? 1 : range);
        double q = double(p - d) * scale / divisor;
        q = q < 0.0 ? 0.0 : (q > top ? top : q);
        const uint16_t stretched = uint16_t(int32_t(q) << shift);
        pixels[i] = range == 0 ? pixels[i] : stretched;
    }
}

void FlatFieldSpan16For(int32_t cpuFeatures, uint16_t* pixels, const uint16_t* dark, const uint16_t* bright,
                        int32_t count, int32_t step, int32_t shift, double scale)
{
    int32_t done = 0;
    if (cpuFeatures & CPU_AVX2)
        done = FlatFieldSpan16Avx2(pixels, dark, bright, count, step, shift, scale);
    FlatFieldSpan16Plain(pixels + done, dark + done * step, bright + done * step, count - done, step, shift, scale);
}

#include "drivers/disk/TwoOutputRows.h"

#include "drivers/disk/TwoOutputRowsKernels.h"
#include "imaging/CpuInfo.h"

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// The 16 bytes in reverse order.
__m128i ReverseLanes(__m128i x)
{
    x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
}

// Sixteen pairs at a time: the first bytes to the left from j, the second
// ones reversed to the right from width - 1 - j; the pairs it did.
int32_t RebuildPairs(const uint8_t* in, uint8_t* row, int32_t width, int32_t half)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    int32_t j = 0;
    for (; j + 16 <= half; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * j + 16));
        const __m128i first = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
        const __m128i second = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + width - j - 16), ReverseLanes(second));
    }
    return j;
}
#else
int32_t RebuildPairs(const uint8_t*, uint8_t*, int32_t, int32_t)
{
    return 0;
}
#endif

// The pairs from j on, one at a time, and an odd row's middle pixel.
void RebuildRest(const uint8_t* in, uint8_t* row, int32_t width, int32_t j)
{
    const int32_t half = width / 2;
    for (; j < half; ++j) {
        row[j] = in[2 * j];
        row[width - 1 - j] = in[2 * j + 1];
    }
    if (width % 2)
        row[half] = in[width - 1];
}

TwoOutputRowKernel KernelFor(int32_t cpuFeatures)
{
#if defined(__SSE2__)
    if (cpuFeatures & CPU_AVX2)
        return RebuildTwoOutputRowAvx2;
    if (cpuFeatures & CPU_SSE2)
        return RebuildTwoOutputRowSse2;
#endif
    return RebuildTwoOutputRowPlain;
}

}  // namespace

void RebuildTwoOutputRowPlain(const uint8_t* in, uint8_t* row, int32_t width)
{
    RebuildRest(in, row, width, 0);
}

void RebuildTwoOutputRowSse2(const uint8_t* in, uint8_t* row, int32_t width)
{
    RebuildRest(in, row, width, RebuildPairs(in, row, width, width / 2));
}

void RebuildTwoOutputRowsFor(int32_t cpuFeatures, const uint8_t* raw, uint8_t* frame, int32_t width, int32_t height)
{
    const TwoOutputRowKernel kernel = KernelFor(cpuFeatures);
    for (int32_t r = 0; r < height; ++r)
        kernel(raw + size_t(r) * size_t(width), frame + size_t(r) * size_t(width), width);
#ifdef __SSE2__
    _mm_sfence();  // the streamed stores are seen before the frame is handed on
#endif
}

void RebuildTwoOutputRows(const uint8_t* raw, uint8_t* frame, int32_t width, int32_t height)
{
    RebuildTwoOutputRowsFor(NativeCpuFeatures(), raw, frame, width, height);
}

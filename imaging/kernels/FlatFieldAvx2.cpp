#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/FlatFieldKernels.h"

#include <immintrin.h>

namespace {

// Four samples from at, or from at - 3 .. at reversed when step is -1.
__m128i Load4(const uint16_t* at, int32_t step)
{
    if (step > 0)
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
    const __m128i backwards = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at - 3));
    return _mm_shufflelo_epi16(backwards, _MM_SHUFFLE(0, 1, 2, 3));
}

}  // namespace

int32_t FlatFieldSpan16Avx2(uint16_t* pixels, const uint16_t* dark, const uint16_t* bright, int32_t count,
                            int32_t step, int32_t shift, double scale)
{
    const __m128i shiftBy = _mm_cvtsi32_si128(shift);
    const __m256d scaled = _mm256_set1_pd(scale);
    const __m256d top = _mm256_set1_pd(scale - 1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m128i one = _mm_set1_epi32(1);
    // The low 16 bits of each 32-bit lane, in the low 8 bytes.
    const __m128i lowHalves = _mm_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const int32_t whole = count & ~3;
    for (int32_t i = 0; i < whole; i += 4) {
        const __m128i raw = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pixels + i));
        const __m128i p = _mm_cvtepu16_epi32(_mm_srl_epi16(raw, shiftBy));
        const __m128i d = _mm_cvtepu16_epi32(_mm_srl_epi16(Load4(dark + i * step, step), shiftBy));
        const __m128i b = _mm_cvtepu16_epi32(_mm_srl_epi16(Load4(bright + i * step, step), shiftBy));
        const __m128i range = _mm_sub_epi32(b, d);
        const __m128i flat = _mm_cmpeq_epi32(range, _mm_setzero_si128());
        const __m128i divisor = _mm_add_epi32(range, _mm_and_si128(flat, one));
        __m256d q = _mm256_div_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_sub_epi32(p, d)), scaled),
                                  _mm256_cvtepi32_pd(divisor));
        q = _mm256_min_pd(_mm256_max_pd(q, zero), top);
        const __m128i stretched = _mm_shuffle_epi8(_mm_sll_epi32(_mm256_cvttpd_epi32(q), shiftBy), lowHalves);
        const __m128i keep = _mm_shuffle_epi8(flat, lowHalves);
        const __m128i result = _mm_or_si128(_mm_and_si128(keep, raw), _mm_andnot_si128(keep, stretched));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pixels + i), result);
    }
    return whole;
}

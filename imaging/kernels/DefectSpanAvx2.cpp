// The defect pass's span test with AVX2: 16 columns per vector in 16-bit
// lanes (four samples sum to at most 1020).
#include <immintrin.h>

#include "imaging/kernels/DefectSpanKernels.h"

namespace {

__m256i Widen(const uint8_t* p)
{
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

}  // namespace

bool DefectSpanAny8Avx2(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t d,
                        int32_t threshold, int32_t x0, int32_t x1)
{
    // |p - m| > threshold - 1; a threshold of 0 replaces every pixel.
    const __m256i least = _mm256_set1_epi16(int16_t(threshold - 1));
    __m256i any = _mm256_setzero_si256();
    int32_t x = x0;
    for (; x + 16 <= x1; x += 16) {
        const __m256i sum = _mm256_add_epi16(_mm256_add_epi16(Widen(row + x - d), Widen(row + x + d)),
                                             _mm256_add_epi16(Widen(above + x), Widen(below + x)));
        const __m256i difference = _mm256_abs_epi16(_mm256_sub_epi16(Widen(row + x), _mm256_srli_epi16(sum, 2)));
        any = _mm256_or_si256(any, _mm256_cmpgt_epi16(difference, least));
    }
    return !_mm256_testz_si256(any, any) || DefectSpanAny8Plain(above, row, below, d, threshold, x, x1);
}

// AVX2 kernel of the sharpening of byte samples: eight samples at a time,
// the same bytes as SharpenByteRowPlain.
#include <immintrin.h>

#include "imaging/kernels/SharpenKernels.h"

void SharpenByteRowAvx2(const uint8_t* src, uint8_t* dst, const SHARPENBYTEROW& r)
{
    const ptrdiff_t ch = r.channels;
    const __m256i multiplier = _mm256_set1_epi32(int32_t(r.multiplier));
    const __m128i shift = _mm_cvtsi32_si128(r.shift);
    const __m256i top = _mm256_set1_epi32(255), strength = _mm256_set1_epi32(r.strength);
    const __m256 ten = _mm256_set1_ps(10.0f);
    size_t i = r.first;
    for (; i + 8 <= r.last; i += 8) {
        __m256i box = _mm256_setzero_si256();
        for (int32_t k = -r.radius; k <= r.radius; ++k)
            box = _mm256_add_epi32(
                box, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r.columns + i + k * ch)));
        const __m256i average = _mm256_min_epu32(_mm256_srl_epi32(_mm256_mullo_epi32(box, multiplier), shift), top);
        const __m256i sample = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i)));
        // strength x difference stays below 2^24, so the single-precision
        // quotient truncates to the integer quotient.
        const __m256i product = _mm256_mullo_epi32(strength, _mm256_sub_epi32(sample, average));
        const __m256i correction = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(product), ten));
        const __m256i v = _mm256_add_epi32(sample, correction);
        // Pack with saturation clamps to 0..255: 32 -> 16 -> 8 bits.
        const __m256i words = _mm256_packs_epi32(v, v);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const __m128i ordered = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(bytes, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), ordered);
    }
    SHARPENBYTEROW rest = r;
    rest.first = i;
    SharpenByteRowPlain(src, dst, rest);
}

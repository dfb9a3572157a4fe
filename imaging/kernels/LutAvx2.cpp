// AVX2 kernel of the byte lookup of ImgApplyLut: the same bytes as
// LutRowBytesPlain.
#include <immintrin.h>

#include "imaging/kernels/LutKernels.h"

void LutRowBytesAvx2(const uint8_t* src, uint8_t* dst, size_t n, const uint8_t* lut)
{
    // The gather loads 32-bit elements, so the table is widened first; 4-byte loads from lut
    // itself would run past its end for indexes 253 to 255.
    alignas(32) int32_t wide[256];
    for (int i = 0; i < 256; ++i)
        wide[i] = lut[i];
    size_t x = 0;
    for (; x + 32 <= n; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
        const __m128i lo = _mm256_castsi256_si128(v), hi = _mm256_extracti128_si256(v, 1);
        const __m256i g0 = _mm256_i32gather_epi32(wide, _mm256_cvtepu8_epi32(lo), 4);
        const __m256i g1 = _mm256_i32gather_epi32(wide, _mm256_cvtepu8_epi32(_mm_srli_si128(lo, 8)), 4);
        const __m256i g2 = _mm256_i32gather_epi32(wide, _mm256_cvtepu8_epi32(hi), 4);
        const __m256i g3 = _mm256_i32gather_epi32(wide, _mm256_cvtepu8_epi32(_mm_srli_si128(hi, 8)), 4);
        // Table values are at most 255, so neither this pack nor the 16-bit one below saturates.
        const __m256i w01 = _mm256_packus_epi32(g0, g1);  // 0-3 8-11 | 4-7 12-15
        const __m256i w23 = _mm256_packus_epi32(g2, g3);
        const __m256i b = _mm256_packus_epi16(w01, w23);  // 0-3 8-11 16-19 24-27 | 4-7 12-15 20-23 28-31
        // Both packs work within 128-bit halves, which leaves the groups of four bytes out of
        // order; taking dwords 0, 4, 1, 5 and so on restores source order.
        const __m256i ordered = _mm256_permutevar8x32_epi32(b, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), ordered);
    }
    // Up to 31 bytes remain.
    LutRowBytesPlain(src + x, dst + x, n - x, lut);
}

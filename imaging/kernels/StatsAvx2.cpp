// AVX2 kernel of ImgEdgeStrength for kernels whose gradients fit 16 bits:
// 16 positions at a time, the same magnitudes, bytes and scan-order sum as
// EdgeRowPlain.
#include <immintrin.h>

#include "imaging/kernels/StatsKernels.h"

namespace {

__m256i Load16(const uint8_t* p) { return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))); }

}  // namespace

// Vector steps run while 16 whole positions remain, and the plain kernel finishes the row. With
// width 40 the steps start at x = 1 and 17, leaving positions 33 to 38; a row narrower than 18
// goes wholly to the plain kernel.
void EdgeRowAvx2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t width, const EDGEKERNEL& k,
                 uint8_t* out, EDGESUM& acc)
{
    const uint8_t* rows[3] = {up, mid, down};
    __m256i wx[9], wy[9];
    for (int i = 0; i < 9; ++i) {
        wx[i] = _mm256_set1_epi16(int16_t(k.kx[i]));
        wy[i] = _mm256_set1_epi16(int16_t(k.ky[i]));
    }
    const __m256 low = _mm256_set1_ps(k.bandLow), high = _mm256_set1_ps(k.bandHigh);
    const __m256 top = _mm256_set1_ps(255.0f);
    float sum = acc.sum;
    int32_t count = acc.count;
    int32_t x = 1;
    // The right neighbours of a step are bytes x + 1 to x + 16, so x + 16 must still lie inside
    // the row.
    for (; x + 17 <= width; x += 16) {
        // Arithmetic modulo 2^16 is exact: the gradients fit 16 bits.
        __m256i gx = _mm256_setzero_si256(), gy = _mm256_setzero_si256();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const __m256i s = Load16(rows[r] + x - 1 + c);
                gx = _mm256_add_epi16(gx, _mm256_mullo_epi16(s, wx[r * 3 + c]));
                gy = _mm256_add_epi16(gy, _mm256_mullo_epi16(s, wy[r * 3 + c]));
            }
        const __m256i pairsLo = _mm256_unpacklo_epi16(gx, gy);  // positions 0-3 | 8-11
        const __m256i pairsHi = _mm256_unpackhi_epi16(gx, gy);  // positions 4-7 | 12-15
        // The multiply-add squares and sums each interleaved pair in 32 bits: gx = 3 and gy = 4
        // give 25, so magnitude 5.
        const __m256 mLo = _mm256_sqrt_ps(_mm256_cvtepi32_ps(_mm256_madd_epi16(pairsLo, pairsLo)));
        const __m256 mHi = _mm256_sqrt_ps(_mm256_cvtepi32_ps(_mm256_madd_epi16(pairsHi, pairsHi)));
        if (out) {
            // Capping before the truncation matches the plain kernel: 300.7 becomes 255 and 254.9
            // becomes 254.
            const __m256i bLo = _mm256_cvttps_epi32(_mm256_min_ps(mLo, top));
            const __m256i bHi = _mm256_cvttps_epi32(_mm256_min_ps(mHi, top));
            const __m256i words = _mm256_packus_epi32(bLo, bHi);  // positions 0-15 in order
            // Packing works within 128-bit halves and leaves the eight bytes of each half twice;
            // 0x08 joins quarters 0 and 2 into positions 0-15.
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(words, words), 0x08);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm256_castsi256_si128(bytes));
        }
        const __m256 first = _mm256_permute2f128_ps(mLo, mHi, 0x20);   // positions 0-7
        const __m256 second = _mm256_permute2f128_ps(mLo, mHi, 0x31);  // positions 8-15
        // Both limits are exclusive, so a magnitude equal to either is not counted.
        auto inBand = [&](__m256 m) {
            return _mm256_movemask_ps(
                _mm256_and_ps(_mm256_cmp_ps(low, m, _CMP_LT_OQ), _mm256_cmp_ps(m, high, _CMP_LT_OQ)));
        };
        unsigned mask = unsigned(inBand(first)) | (unsigned(inBand(second)) << 8);
        if (mask) {
            alignas(32) float m[16];
            _mm256_store_ps(m, first);
            _mm256_store_ps(m + 8, second);
            count += __builtin_popcount(mask);
            // Lowest bit first keeps the scan order, on which a single-precision sum depends: mask
            // 0b1010 adds m[1], then m[3].
            for (; mask; mask &= mask - 1)
                sum += m[__builtin_ctz(mask)];
        }
    }
    // Written back before the tail, since EdgeRowPlain adds straight to acc.
    acc.sum = sum;
    acc.count = count;
    // The last positions: rows shifted so that the plain kernel starts at x.
    if (x + 1 < width)
        EdgeRowPlain(up + x - 1, mid + x - 1, down + x - 1, width - x + 1, k, out ? out + x - 1 : nullptr, acc);
}

// AVX2 row passes of ImgReduceHalf.
#include <immintrin.h>

#include "imaging/kernels/ReduceHalf.h"

void ReduceRow8Avx2(const uint8_t* a, const uint8_t* b, uint8_t* out, int64_t n)
{
    // With a factor of 1 the multiply-add simply sums neighbours. A pair reaches at most 510 and
    // both rows 1020, well within a signed 16-bit lane.
    const __m256i ones = _mm256_set1_epi8(1);
    int64_t j = 0;
    // Each step reads 64 bytes from both rows to make 32 results.
    for (; j + 32 <= n; j += 32) {
        const __m256i* pa = reinterpret_cast<const __m256i*>(a + 2 * j);
        const __m256i* pb = reinterpret_cast<const __m256i*>(b + 2 * j);
        // Pairs of neighbours summed into 16-bit lanes, then the two rows.
        const __m256i lo = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(pa), ones),
                                            _mm256_maddubs_epi16(_mm256_loadu_si256(pb), ones));
        const __m256i hi = _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_loadu_si256(pa + 1), ones),
                                            _mm256_maddubs_epi16(_mm256_loadu_si256(pb + 1), ones));
        const __m256i packed = _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
        // The pack interleaves the halves of lo and hi as quadwords lo0, hi0, lo1, hi1; 0xD8 picks
        // 0, 2, 1, 3 and so puts them back in order.
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    ReduceRow8Plain(a + 2 * j, b + 2 * j, out + j, n - j);
}

namespace {

// Sums of neighbouring 16-bit samples in 32-bit lanes.
inline __m256i PairSums16(__m256i v)
{
    // The upper and lower samples are separated as unsigned values, because a signed 16-bit
    // multiply-add would take samples above 32767 as negative.
    return _mm256_add_epi32(_mm256_srli_epi32(v, 16), _mm256_and_si256(v, _mm256_set1_epi32(0xFFFF)));
}

}  // namespace

void ReduceRow16Avx2(const uint16_t* a, const uint16_t* b, uint16_t* out, int64_t n)
{
    int64_t j = 0;
    for (; j + 16 <= n; j += 16) {
        const __m256i* pa = reinterpret_cast<const __m256i*>(a + 2 * j);
        const __m256i* pb = reinterpret_cast<const __m256i*>(b + 2 * j);
        const __m256i lo = _mm256_add_epi32(PairSums16(_mm256_loadu_si256(pa)), PairSums16(_mm256_loadu_si256(pb)));
        const __m256i hi =
            _mm256_add_epi32(PairSums16(_mm256_loadu_si256(pa + 1)), PairSums16(_mm256_loadu_si256(pb + 1)));
        // Four samples of 65535 sum to 262140, which shifts down to 65535, so the pack does not
        // saturate.
        const __m256i packed = _mm256_packus_epi32(_mm256_srli_epi32(lo, 2), _mm256_srli_epi32(hi, 2));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), _mm256_permute4x64_epi64(packed, 0xD8));
    }
    // The plain kernel finishes the up to 15 results left over, starting at source sample 2j.
    ReduceRow16Plain(a + 2 * j, b + 2 * j, out + j, n - j);
}

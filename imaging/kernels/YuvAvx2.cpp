// YUV 4:2:2 rows with 256-bit vectors, 32 pixels per step.
//
// The plain kernel truncates Y + k * C computed in double precision. Without
// rounding that is Y + floor(k * C) exactly, which the vectors compute with
// the rational coefficients (1.14 = 114/100, 2.032 = 254/125, 0.395 and 0.581
// in thousandths); a small bias in the single-precision quotient makes the
// floor exact for every chroma value. Double precision departs from the
// rational result only where k * C is an integer: red for V = 50 with luma up
// to 7 and V = 100 with luma up to 14 (one less), corrected in the vectors,
// and green for a few (U, V) pairs whose sum is a whole number; such pairs
// are flagged and their pixels recomputed by the plain formula.
#include <immintrin.h>

#include "imaging/kernels/Avx2Store.h"
#include "imaging/kernels/YuvKernels.h"

namespace {

struct Planes {
    __m256i b, g, r;  // 16-bit values per pixel, before clamping
    int green;        // bit m: macropixel m needs the plain green
};

__m256i Quotient(__m256i numerator, float reciprocal, float bias)
{
    const __m256 q = _mm256_fmadd_ps(_mm256_cvtepi32_ps(numerator), _mm256_set1_ps(reciprocal),
                                     _mm256_set1_ps(bias));
    return _mm256_cvtps_epi32(_mm256_floor_ps(q));
}

// Copies the low 16 bits of every 32-bit lane to both of its 16-bit halves.
__m256i SpreadLow(__m256i v)
{
    const __m256i order =
        _mm256_setr_epi8(0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12, 13, 12, 13, 0, 1, 0, 1, 4, 5, 4, 5, 8, 9, 8, 9, 12,
                         13, 12, 13);
    return _mm256_shuffle_epi8(v, order);
}

__m256i SpreadHigh(__m256i v)
{
    const __m256i order =
        _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15, 2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10,
                         11, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(v, order);
}

// 16 samples (8 column pairs).
Planes Convert16(__m256i samples)
{
    const __m256i chroma = _mm256_srli_epi16(samples, 8);  // U, V, U, V... as 16-bit
    const __m256i signedChroma = _mm256_sub_epi16(chroma, _mm256_set1_epi16(128));
    const __m256i nB = _mm256_madd_epi16(signedChroma, _mm256_set1_epi32(254));
    const __m256i nR = _mm256_madd_epi16(signedChroma, _mm256_set1_epi32(114 << 16));
    const __m256i nG = _mm256_madd_epi16(signedChroma, _mm256_set1_epi32((581 << 16) | 395));
    const __m256i qB = Quotient(nB, 1.0f / 125, 0.001f);
    const __m256i qR = Quotient(nR, 1.0f / 100, 0.001f);
    const __m256i qG = Quotient(nG, -1.0f / 1000, 0.0001f);
    const __m256i whole = _mm256_cmpeq_epi32(nG, _mm256_mullo_epi32(qG, _mm256_set1_epi32(-1000)));
    const __m256i zero = _mm256_cmpeq_epi32(nG, _mm256_setzero_si256());
    Planes p;
    p.green = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(zero, whole)));
    const __m256i luma = _mm256_and_si256(samples, _mm256_set1_epi16(0x00FF));
    p.b = _mm256_add_epi16(luma, SpreadLow(qB));
    p.g = _mm256_add_epi16(luma, SpreadLow(qG));
    const __m256i v = SpreadHigh(chroma);
    const __m256i low50 = _mm256_and_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(128 + 50)),
                                           _mm256_cmpgt_epi16(_mm256_set1_epi16(8), luma));
    const __m256i low100 = _mm256_and_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(128 + 100)),
                                            _mm256_cmpgt_epi16(_mm256_set1_epi16(15), luma));
    p.r = _mm256_add_epi16(_mm256_add_epi16(luma, SpreadLow(qR)), _mm256_or_si256(low50, low100));
    return p;
}

__m256i Bytes(__m256i first, __m256i second)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

void FixGreen(const uint16_t* src, uint8_t* dst, int mask)
{
    for (int m = 0; m < 8; ++m) {
        if (!(mask >> m & 1))
            continue;
        const uint16_t* s = src + 2 * m;
        const int32_t u = int32_t(s[0] >> 8) - 128;
        const int32_t v = int32_t(s[1] >> 8) - 128;
        YuvPixel(s[0] & 0xFF, u, v, dst + 6 * m);
        YuvPixel(s[1] & 0xFF, u, v, dst + 6 * m + 3);
    }
}

}  // namespace

void YuvRowAvx2(const uint16_t* src, uint8_t* dst, int32_t n)
{
    int32_t j = 0;
    for (; j + 32 <= n; j += 32) {
        const Planes a = Convert16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j)));
        const Planes b = Convert16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + j + 16)));
        avx2::StoreBgr8(dst + 3 * j, Bytes(a.b, b.b), Bytes(a.g, b.g), Bytes(a.r, b.r));
        if (a.green | b.green) {
            FixGreen(src + j, dst + 3 * j, a.green);
            FixGreen(src + j + 16, dst + 3 * (j + 16), b.green);
        }
    }
    YuvRowPlain(src + j, dst + 3 * j, n - j);
}

#include "imaging/kernels/FlatFieldKernels.h"

#include <immintrin.h>

#include <cmath>

// The quotient in double precision never crosses a whole number: with
// n = |p - d| * scale below 2^32 and r = |range| below 2^16, n / r lies at
// least 1 / r from a whole number it is not, far more than the rounding of a
// double. So the plain kernel's result is the integer quotient
// floor(n / r) (0 when p - d and range differ in sign), clamped to
// scale - 1. This kernel takes that quotient from a single-precision divide,
// which is never below it and at most one above, and corrects it with an
// integer product.

namespace {

// Eight samples from at, or from at - 7 .. at reversed when step is -1.
__m256i Load8(const uint16_t* at, int32_t step)
{
    if (step > 0)
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    const __m128i reverse = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    const __m128i backwards = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 7));
    return _mm256_cvtepu16_epi32(_mm_shuffle_epi8(backwards, reverse));
}

// a >= b for unsigned 32-bit lanes.
__m256i AtLeast(__m256i a, __m256i b) { return _mm256_cmpeq_epi32(_mm256_max_epu32(a, b), a); }

// The low 16 bits of the eight 32-bit lanes, in order.
__m128i LowHalves(__m256i lanes)
{
    const __m256i pick = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5, 8, 9,
                                          12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(lanes, pick), _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_castsi256_si128(packed);
}

// scale as a power of two 2^bits with 1 <= bits <= 16, else -1.
int32_t ScaleBits(double scale)
{
    int32_t exponent = 0;
    if (std::frexp(scale, &exponent) != 0.5 || exponent < 2 || exponent > 17)
        return -1;
    return exponent - 1;
}

}  // namespace

int32_t FlatFieldSpan16Avx2(uint16_t* pixels, const uint16_t* dark, const uint16_t* bright, int32_t count,
                            int32_t step, int32_t shift, double scale)
{
    const int32_t bits = ScaleBits(scale);
    if (bits < 0 || shift < 0 || shift > 15)
        return 0;
    const __m128i shiftBy = _mm_cvtsi32_si128(shift);
    const __m128i bitsBy = _mm_cvtsi32_si128(bits);
    const __m256 scaled = _mm256_set1_ps(float(scale));
    const __m256i top = _mm256_set1_epi32((1 << bits) - 1);
    const __m256 topFloat = _mm256_set1_ps(float((1 << bits) - 1));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const int32_t whole = count & ~7;
    for (int32_t i = 0; i < whole; i += 8) {
        const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i));
        const __m256i p = _mm256_srl_epi32(_mm256_cvtepu16_epi32(raw), shiftBy);
        const __m256i d = _mm256_srl_epi32(Load8(dark + i * step, step), shiftBy);
        const __m256i b = _mm256_srl_epi32(Load8(bright + i * step, step), shiftBy);
        const __m256i range = _mm256_sub_epi32(b, d);
        const __m256i flat = _mm256_cmpeq_epi32(range, zero);
        // Both signs turned by the range's: the quotient is the same.
        const __m256i numerator = _mm256_max_epi32(_mm256_sign_epi32(_mm256_sub_epi32(p, d), range), zero);
        const __m256i divisor = _mm256_or_si256(_mm256_abs_epi32(range), _mm256_and_si256(flat, one));
        const __m256i dividend = _mm256_sll_epi32(numerator, bitsBy);  // below 2^32, unsigned
        const __m256i full = AtLeast(dividend, _mm256_mullo_epi32(top, divisor));
        const __m256 estimate = _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(numerator), scaled),
                                              _mm256_cvtepi32_ps(divisor));
        __m256i q = _mm256_cvttps_epi32(_mm256_min_ps(estimate, topFloat));
        const __m256i over = _mm256_andnot_si256(AtLeast(dividend, _mm256_mullo_epi32(q, divisor)),
                                                 _mm256_set1_epi32(-1));
        q = _mm256_add_epi32(q, over);  // one less where q * divisor > dividend
        q = _mm256_blendv_epi8(q, top, full);
        const __m128i stretched = LowHalves(_mm256_sll_epi32(q, shiftBy));
        const __m128i keep = LowHalves(flat);
        const __m128i result = _mm_blendv_epi8(stretched, raw, keep);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + i), result);
    }
    return whole;
}

// AVX-512 passes of the bilinear and bicubic kernels: eight samples per
// vector in double precision, gathered for all taps at once by one byte
// permute of a 64-byte window. Each product and sum is rounded as in the plain
// passes. The functions carry their own target, so this file needs no flags.
#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/ResizeInterp.h"

#include <immintrin.h>

// GCC 12 reports its own AVX-512 intrinsics as reading undefined values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define ZM_AVX512 __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi")))

namespace {

// Bytes 16h .. 16h + 15 of the permuted window as sixteen doubles: taps 2h
// and 2h + 1 of the group's eight samples.
ZM_AVX512 inline void TapPair(__m512i bytes, int h, __m512d* first, __m512d* second)
{
    const __m128i part = h == 0 ? _mm512_castsi512_si128(bytes) : _mm512_extracti32x4_epi32(bytes, 1);
    const __m512i words = _mm512_cvtepu8_epi32(part);
    *first = _mm512_cvtepi32_pd(_mm512_castsi512_si256(words));
    *second = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(words, 1));
}

// The group's permutation; it fills the low 32 bytes, the others are not used.
ZM_AVX512 inline __m512i GroupIndex(const InterpGroup8& group)
{
    return _mm512_castsi256_si512(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(group.index)));
}

// The group's taps of one source row, byte t x 8 + q holding tap t of sample
// q; window bytes past the source row are not read.
ZM_AVX512 inline __m512i GatherGroup(const uint8_t* srcRow, const InterpGroup8& group, __m512i index)
{
    const __m512i window = group.inside == ~uint64_t(0)
                               ? _mm512_loadu_si512(srcRow + group.base)
                               : _mm512_maskz_loadu_epi8(group.inside, srcRow + group.base);
    return _mm512_permutexvar_epi8(index, window);
}

// Column sum of the first two taps.
ZM_AVX512 inline __m512d FirstTwoTaps(__m512i bytes, __m512d w0, __m512d w1)
{
    __m512d p0, p1;
    TapPair(bytes, 0, &p0, &p1);
    return _mm512_add_pd(_mm512_mul_pd(p0, w0), _mm512_mul_pd(p1, w1));
}

template <int Taps>
ZM_AVX512 void HorizontalTaps(const uint8_t* srcRow, const InterpView& t, double* out)
{
    for (int64_t g = 0; g < t.groupCount8; ++g) {
        const InterpGroup8& group = t.groups8[g];
        const int64_t k = 8 * g;
        if (group.base < 0) {
            InterpHorizontalRange(srcRow, t, k, k + 8, out);
            continue;
        }
        const __m512i bytes = GatherGroup(srcRow, group, GroupIndex(group));
        __m512d sum = FirstTwoTaps(bytes, _mm512_loadu_pd(t.weight[0] + k), _mm512_loadu_pd(t.weight[1] + k));
        if constexpr (Taps == 4) {
            __m512d p2, p3;
            TapPair(bytes, 1, &p2, &p3);
            sum = _mm512_add_pd(sum, _mm512_mul_pd(p2, _mm512_loadu_pd(t.weight[2] + k)));
            sum = _mm512_add_pd(sum, _mm512_mul_pd(p3, _mm512_loadu_pd(t.weight[3] + k)));
        }
        _mm512_storeu_pd(out + k, sum);
    }
    InterpHorizontalRange(srcRow, t, 8 * t.groupCount8, t.count, out);
}

template <int Taps>
ZM_AVX512 inline __m512d RowSum(const double* const* rows, const __m512d* w, int64_t k)
{
    __m512d sum = _mm512_mul_pd(_mm512_loadu_pd(rows[0] + k), w[0]);
    for (int tap = 1; tap < Taps; ++tap)
        sum = _mm512_add_pd(sum, _mm512_mul_pd(_mm512_loadu_pd(rows[tap] + k), w[tap]));
    return sum;
}

// Clamped to 0..255 and truncated.
ZM_AVX512 inline __m256i ToWords(__m512d v)
{
    v = _mm512_min_pd(_mm512_max_pd(v, _mm512_setzero_pd()), _mm512_set1_pd(255.0));
    return _mm512_cvttpd_epi32(v);
}

template <int Taps>
ZM_AVX512 void VerticalTaps(const double* const* rows, const double* weights, int64_t count, uint8_t* dst)
{
    __m512d w[Taps];
    for (int tap = 0; tap < Taps; ++tap)
        w[tap] = _mm512_set1_pd(weights[tap]);
    int64_t k = 0;
    for (; k + 16 <= count; k += 16) {
        const __m512i words = _mm512_inserti64x4(_mm512_castsi256_si512(ToWords(RowSum<Taps>(rows, w, k))),
                                                 ToWords(RowSum<Taps>(rows, w, k + 8)), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + k), _mm512_cvtepi32_epi8(words));
    }
    InterpVerticalRange(rows, weights, Taps, k, count, dst);
}

}  // namespace

ZM_AVX512 void InterpHorizontalAvx512(const uint8_t* srcRow, const InterpView& view, double* out)
{
    if (view.taps == 2)
        HorizontalTaps<2>(srcRow, view, out);
    else
        HorizontalTaps<4>(srcRow, view, out);
}

ZM_AVX512 void InterpBilinearAvx512(const uint8_t* row0, const uint8_t* row1, const InterpView& v,
                                    const double* weights, uint8_t* dst)
{
    const __m512d v0 = _mm512_set1_pd(weights[0]), v1 = _mm512_set1_pd(weights[1]);
    // Held in locals: the byte stores below could otherwise alias the view.
    const InterpGroup8* groups = v.groups8;
    const int64_t groupCount = v.groupCount8;
    const double* weight1 = v.weight[1];
    const __m512d one = _mm512_set1_pd(1.0);
    for (int64_t g = 0; g < groupCount; ++g) {
        const InterpGroup8& group = groups[g];
        const int64_t k = 8 * g;
        if (group.base < 0) {
            InterpBilinearRange(row0, row1, v, weights, k, k + 8, dst);
            continue;
        }
        const __m512i index = GroupIndex(group);
        // The first weight is 1 - fx, the second fx: the table holds the same.
        const __m512d w1 = _mm512_loadu_pd(weight1 + k), w0 = _mm512_sub_pd(one, w1);
        const __m512d h0 = FirstTwoTaps(GatherGroup(row0, group, index), w0, w1);
        const __m512d h1 = FirstTwoTaps(GatherGroup(row1, group, index), w0, w1);
        // Weights of 0 to 1 keep the sum within 0 to 255: no clamping.
        const __m256i words = _mm512_cvttpd_epi32(_mm512_add_pd(_mm512_mul_pd(h0, v0), _mm512_mul_pd(h1, v1)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + k), _mm256_cvtepi32_epi8(words));
    }
    InterpBilinearRange(row0, row1, v, weights, 8 * v.groupCount8, v.count, dst);
}

ZM_AVX512 void InterpVerticalAvx512(const double* const* rows, const double* weights, int taps, int64_t count,
                                    uint8_t* dst)
{
    if (taps == 2)
        VerticalTaps<2>(rows, weights, count, dst);
    else
        VerticalTaps<4>(rows, weights, count, dst);
}

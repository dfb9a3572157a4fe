// AVX2 passes of the bilinear and bicubic kernels: four samples per vector in
// double precision, each product and sum rounded as in the plain passes.
#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/ResizeInterp.h"

#include <immintrin.h>

#include <cstring>

namespace {

// One tap of four samples: gathered from the source row through the group's
// byte shuffle, times the tap's weights.
inline __m256d TapProduct(const uint8_t* srcRow, const InterpGroup& g, int tap, __m256d weight)
{
    // Reads 16 bytes whatever the samples need, so base must not be negative. BuildGroups gives a
    // window only if it ends inside the source row; callers check with GroupFits first.
    const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(srcRow + g.base[tap]));
    const __m128i shuffle = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.shuffle[tap]));
    // The lanes hold 0 to 255 with their upper bytes cleared by the shuffle, so the signed
    // conversion is exact.
    const __m256d samples = _mm256_cvtepi32_pd(_mm_shuffle_epi8(window, shuffle));
    return _mm256_mul_pd(samples, weight);
}

inline __m256d TapProduct(const uint8_t* srcRow, const InterpGroup& g, int tap, const double* weight)
{
    return TapProduct(srcRow, g, tap, _mm256_loadu_pd(weight));
}

bool GroupFits(const InterpGroup& g, int taps)
{
    // One tap without a window sends the whole group to the plain range function, which reads
    // through the offsets and needs no window.
    for (int tap = 0; tap < taps; ++tap)
        if (g.base[tap] < 0)
            return false;
    return true;
}

// Taps must equal the view's taps: the vector loop uses the template argument, while the plain
// fallback goes by the view.
template <int Taps>
void HorizontalTaps(const uint8_t* srcRow, const InterpView& t, double* out)
{
    const int64_t groups = t.groupCount;
    for (int64_t g = 0; g < groups; ++g) {
        const InterpGroup& group = t.groups[g];
        const int64_t k = 4 * g;
        if (!GroupFits(group, Taps)) {
            InterpHorizontalRange(srcRow, t, k, k + 4, out);
            continue;
        }
        // Multiply and add stay separate and run in tap order. A fused multiply-add would round
        // once instead of twice and could move a sum across a whole number, changing the truncated
        // byte.
        __m256d sum = TapProduct(srcRow, group, 0, t.weight[0] + k);
        for (int tap = 1; tap < Taps; ++tap)
            sum = _mm256_add_pd(sum, TapProduct(srcRow, group, tap, t.weight[tap] + k));
        _mm256_storeu_pd(out + k, sum);
    }
    // With 30 samples there are 7 groups covering 28; the last 2 are done here.
    InterpHorizontalRange(srcRow, t, 4 * groups, t.count, out);
}

// Clamps eight sums to 0..255, truncates them and stores eight bytes.
inline void StoreBytes8(__m256d a, __m256d b, uint8_t* dst)
{
    const __m256d zero = _mm256_setzero_pd();
    const __m256d top = _mm256_set1_pd(255.0);
    // Bicubic sums can overshoot: -12.3 becomes 0 and 300.7 becomes 255. Clamping before the
    // conversion matches InterpToByte.
    a = _mm256_min_pd(_mm256_max_pd(a, zero), top);
    b = _mm256_min_pd(_mm256_max_pd(b, zero), top);
    // The packs work on 128-bit registers, so a's four values stay ahead of b's and no reordering
    // is needed. The values are already in 0..255, so saturation changes nothing.
    const __m128i words = _mm_packs_epi32(_mm256_cvttpd_epi32(a), _mm256_cvttpd_epi32(b));
    // Stores exactly eight bytes, so the last vector cannot write past the row.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(words, words));
}

template <int Taps>
void VerticalTaps(const double* const* rows, const double* weights, int64_t count, uint8_t* dst)
{
    // One weight applies to a whole source row, so it is spread over the vector once, outside the
    // loop.
    __m256d w[Taps];
    for (int tap = 0; tap < Taps; ++tap)
        w[tap] = _mm256_set1_pd(weights[tap]);
    int64_t k = 0;
    for (; k + 8 <= count; k += 8) {
        __m256d a = _mm256_mul_pd(_mm256_loadu_pd(rows[0] + k), w[0]);
        __m256d b = _mm256_mul_pd(_mm256_loadu_pd(rows[0] + k + 4), w[0]);
        for (int tap = 1; tap < Taps; ++tap) {
            a = _mm256_add_pd(a, _mm256_mul_pd(_mm256_loadu_pd(rows[tap] + k), w[tap]));
            b = _mm256_add_pd(b, _mm256_mul_pd(_mm256_loadu_pd(rows[tap] + k + 4), w[tap]));
        }
        StoreBytes8(a, b, dst + k);
    }
    // Takes the up to 7 samples left over: for a count of 30 the loop stops at k = 24 and 6
    // remain.
    InterpVerticalRange(rows, weights, Taps, k, count, dst);
}

}  // namespace

void InterpBilinearAvx2(const uint8_t* row0, const uint8_t* row1, const InterpView& v, const double* weights,
                        uint8_t* dst)
{
    const __m256d v0 = _mm256_set1_pd(weights[0]), v1 = _mm256_set1_pd(weights[1]);
    const __m256d one = _mm256_set1_pd(1.0);
    for (int64_t g = 0; g < v.groupCount; ++g) {
        const InterpGroup& group = v.groups[g];
        const int64_t k = 4 * g;
        if (!GroupFits(group, 2)) {
            InterpBilinearRange(row0, row1, v, weights, k, k + 4, dst);
            continue;
        }
        // The first weight is 1 - fx, the second fx: the table holds the same.
        const __m256d w1 = _mm256_loadu_pd(v.weight[1] + k), w0 = _mm256_sub_pd(one, w1);
        // Using 1 - w1 for the first tap relies on BilinearTaps forming its weight by the same
        // subtraction; another two-tap rule would need weight[0] loaded from the table.
        const __m256d h0 = _mm256_add_pd(TapProduct(row0, group, 0, w0), TapProduct(row0, group, 1, w1));
        const __m256d h1 = _mm256_add_pd(TapProduct(row1, group, 0, w0), TapProduct(row1, group, 1, w1));
        // Weights of 0 to 1 keep the sum within 0 to 255: no clamping.
        const __m128i words = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(h0, v0), _mm256_mul_pd(h1, v1)));
        // Both packs repeat their input, so the low four bytes are the group's four samples in
        // order.
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), words);
        const int32_t four = _mm_cvtsi128_si32(bytes);
        // Copies just four bytes and needs no alignment of dst.
        std::memcpy(dst + k, &four, 4);
    }
    InterpBilinearRange(row0, row1, v, weights, 4 * v.groupCount, v.count, dst);
}

void InterpHorizontalAvx2(const uint8_t* srcRow, const InterpView& tables, double* out)
{
    // Any count other than 2 is handled as 4, so a new tap count needs its own branch here and in
    // InterpVerticalAvx2.
    if (tables.taps == 2)
        HorizontalTaps<2>(srcRow, tables, out);
    else
        HorizontalTaps<4>(srcRow, tables, out);
}

void InterpVerticalAvx2(const double* const* rows, const double* weights, int taps, int64_t count, uint8_t* dst)
{
    if (taps == 2)
        VerticalTaps<2>(rows, weights, count, dst);
    else
        VerticalTaps<4>(rows, weights, count, dst);
}

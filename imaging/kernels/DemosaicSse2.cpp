// Demosaicing rows of 8-bit sources with 128-bit vectors (SSE2, present on
// every x86-64 processor), 16 pixels per step. The planes are those of the
// 256-bit kernel (DemosaicAvx2.cpp): per lane k, A from the low and B from
// the high bytes, even outputs 3 A(k) + A(k - 1), 3 B(k - 1) + B(k), odd
// outputs 3 A(k) + A(k + 1), 3 B(k) + B(k - 1).
#include <emmintrin.h>

#include "imaging/kernels/DemosaicKernels.h"

namespace {

__m128i Load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i Times3(__m128i v)
{
    return _mm_add_epi16(_mm_add_epi16(v, v), v);
}

template <bool unitGain>
__m128i Scale(__m128i sum, __m128i factor)
{
    const __m128i s = _mm_srli_epi16(sum, 4);
    if constexpr (unitGain)
        return s;
    const __m128i v = _mm_srli_epi16(_mm_mullo_epi16(s, factor), 7);
    return _mm_min_epi16(v, _mm_set1_epi16(255));  // v is at most 510
}

__m128i Interleave(__m128i even, __m128i odd)
{
    return _mm_or_si128(even, _mm_slli_epi16(odd, 8));
}

// Four pixels of blue, green, red and a zero byte into 12 bytes at the low
// end of the vector.
__m128i Pack12(__m128i q)
{
    const __m128i first = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    // In each 64-bit half the second pixel moves down next to the first.
    const __m128i halves =
        _mm_or_si128(_mm_and_si128(q, first), _mm_srli_epi64(_mm_andnot_si128(first, q), 8));
    const __m128i lowSix = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
    const __m128i highSix = _mm_set_epi32(0x0000FFFF, -1, 0, 0);
    return _mm_or_si128(_mm_and_si128(halves, lowSix), _mm_srli_si128(_mm_and_si128(halves, highSix), 2));
}

// 16 blue, 16 green and 16 red bytes into 16 pixels of three bytes.
void StoreBgr8(uint8_t* out, __m128i b, __m128i g, __m128i r)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bgLow = _mm_unpacklo_epi8(b, g);
    const __m128i bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i rLow = _mm_unpacklo_epi8(r, zero);
    const __m128i rHigh = _mm_unpackhi_epi8(r, zero);
    const __m128i c0 = Pack12(_mm_unpacklo_epi16(bgLow, rLow));
    const __m128i c1 = Pack12(_mm_unpackhi_epi16(bgLow, rLow));
    const __m128i c2 = Pack12(_mm_unpacklo_epi16(bgHigh, rHigh));
    const __m128i c3 = Pack12(_mm_unpackhi_epi16(bgHigh, rHigh));
    __m128i* o = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(o, _mm_or_si128(c0, _mm_slli_si128(c1, 12)));
    _mm_storeu_si128(o + 1, _mm_or_si128(_mm_srli_si128(c1, 4), _mm_slli_si128(c2, 8)));
    _mm_storeu_si128(o + 2, _mm_or_si128(_mm_srli_si128(c2, 8), _mm_slli_si128(c3, 4)));
}

// 16 output pixels from column j on.
template <bool unitGain>
void Step(const BayerPass& pass, const BayerRow& row, int32_t j)
{
    const BayerPlaneRows pr = BayerPlanesAt(pass, row, j);
    const bool aIsBlue = pr.aIsBlue;
    const uint8_t* an = row.src[pr.aNear] + j;
    const uint8_t* af = row.src[pr.aFar] + j;
    const uint8_t* bn = row.src[pr.bNear] + j;
    const uint8_t* bf = row.src[pr.bFar] + j;
    const __m128i low = _mm_set1_epi16(0x00FF);
    auto lo = [&](const uint8_t* p) { return _mm_and_si128(Load(p), low); };
    auto hi = [](const uint8_t* p) { return _mm_srli_epi16(Load(p), 8); };
    const __m128i a = _mm_add_epi16(Times3(lo(an)), lo(af));
    const __m128i aPrev = _mm_add_epi16(Times3(lo(an - 2)), lo(af - 2));
    const __m128i aNext = _mm_add_epi16(Times3(lo(an + 2)), lo(af + 2));
    const __m128i b = _mm_add_epi16(Times3(hi(bn)), hi(bf));
    const __m128i bPrev = _mm_add_epi16(Times3(hi(bn - 2)), hi(bf - 2));
    const __m128i a3 = Times3(a);
    const __m128i greenB = lo(bn);
    const __m128i gEven = _mm_srli_epi16(_mm_add_epi16(greenB, hi(an - 2)), 1);
    const __m128i gOdd = _mm_srli_epi16(_mm_add_epi16(greenB, hi(an)), 1);
    const __m128i factorA = _mm_set1_epi16(int16_t(aIsBlue ? pass.factorB : pass.factorR));
    const __m128i factorB = _mm_set1_epi16(int16_t(aIsBlue ? pass.factorR : pass.factorB));
    const __m128i planeA = Interleave(Scale<unitGain>(_mm_add_epi16(a3, aPrev), factorA),
                                      Scale<unitGain>(_mm_add_epi16(a3, aNext), factorA));
    const __m128i planeB = Interleave(Scale<unitGain>(_mm_add_epi16(Times3(bPrev), b), factorB),
                                      Scale<unitGain>(_mm_add_epi16(Times3(b), bPrev), factorB));
    const __m128i green = Interleave(gEven, gOdd);
    uint8_t* out = row.dst + 3 * int64_t(j);
    if (aIsBlue)
        StoreBgr8(out, planeA, green, planeB);
    else
        StoreBgr8(out, planeB, green, planeA);
}

template <bool unitGain>
void RunSse2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    constexpr int32_t kStep = 16;
    if (end - first < kStep) {
        DemosaicRow8PlainVector(pass, row, first, end);
        return;
    }
    int32_t j = first;
    for (; j + kStep <= end; j += kStep)
        Step<unitGain>(pass, row, j);
    if (j < end)
        Step<unitGain>(pass, row, end - kStep);  // ends at end; some pixels again
}

}  // namespace

void DemosaicRow8Sse2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    if (pass.factorB == 128 && pass.factorR == 128)
        RunSse2<true>(pass, row, first, end);
    else
        RunSse2<false>(pass, row, first, end);
}

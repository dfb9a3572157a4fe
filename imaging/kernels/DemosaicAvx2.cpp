// Demosaicing rows with 256-bit vectors.
//
// Seen from a run of output columns that starts on a column of parity p, the
// samples of one row fall into two planes: those of parity p (the low bytes
// or samples of each vector lane) and the others (the high ones). One plane,
// A, holds a colour on the reference row or the row above it at the columns
// of parity p; the other, B, holds the third colour on the other row at the
// other columns, and each row holds green in the plane it does not colour.
// Per lane k (column j + 2k, then j + 2k + 1):
//   A(k) = 3 * near + far (near: the row of A's colour next to the cell,
//   far: two rows away), likewise B(k); then
//   even output: 3 A(k) + A(k - 1), 3 B(k - 1) + B(k), green (gB(k) + gA(k - 1)) / 2
//   odd output:  3 A(k) + A(k + 1), 3 B(k) + B(k - 1), green (gB(k) + gA(k)) / 2
// which is the interpolation table for all four row and column bits.
#include <immintrin.h>

#include "imaging/kernels/Avx2Store.h"
#include "imaging/kernels/DemosaicKernels.h"

namespace {

__m256i Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// ---- 8-bit samples ---------------------------------------------------------

__m256i Times3x16(__m256i v)
{
    return _mm256_add_epi16(_mm256_add_epi16(v, v), v);
}

// How an 8-bit step scales blue and red sums of at most 4080.
enum class Gain8 {
    Unit,    // factors of 128: sum >> 4, the same in every method
    Vector,  // methods 1 to 3: ((sum >> 4) * factor) >> 7 in 16 bits
    Plain,   // method 0: (sum * factor) >> 11, for factors below 65536
};

// At most 510 with Gain8::Vector and 287 with Gain8::Plain; the packing
// saturates at 255.
template <Gain8 gain>
__m256i Scale8(__m256i sum, __m256i factor)
{
    if constexpr (gain == Gain8::Unit) {
        return _mm256_srli_epi16(sum, 4);
    } else if constexpr (gain == Gain8::Vector) {
        return _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(sum, 4), factor), 7);
    } else {
        // The 32-bit product from its halves; a high half of 8 or more means
        // 256 or more, so it is held at 8 to keep the result in 16 bits.
        const __m256i low = _mm256_mullo_epi16(sum, factor);
        const __m256i high = _mm256_min_epu16(_mm256_mulhi_epu16(sum, factor), _mm256_set1_epi16(8));
        return _mm256_or_si256(_mm256_slli_epi16(high, 5), _mm256_srli_epi16(low, 11));
    }
}

// Even and odd outputs as bytes, clamped at 255 (PlaneOrder::EvenOdd).
__m256i Pack8(__m256i even, __m256i odd)
{
    return _mm256_packus_epi16(even, odd);
}

// 32 output pixels from column j on.
template <Gain8 gain>
void Step8(const BayerPass& pass, const BayerRow& row, int32_t j)
{
    const BayerPlaneRows pr = BayerPlanesAt(pass, row, j);
    const uint8_t* an = row.src[pr.aNear] + j;
    const uint8_t* af = row.src[pr.aFar] + j;
    const uint8_t* bn = row.src[pr.bNear] + j;
    const uint8_t* bf = row.src[pr.bFar] + j;
    const __m256i low = _mm256_set1_epi16(0x00FF);
    auto lo = [&](const uint8_t* p) { return _mm256_and_si256(Load(p), low); };
    auto hi = [](const uint8_t* p) { return _mm256_srli_epi16(Load(p), 8); };
    const __m256i a = _mm256_add_epi16(Times3x16(lo(an)), lo(af));
    const __m256i aPrev = _mm256_add_epi16(Times3x16(lo(an - 2)), lo(af - 2));
    const __m256i aNext = _mm256_add_epi16(Times3x16(lo(an + 2)), lo(af + 2));
    const __m256i b = _mm256_add_epi16(Times3x16(hi(bn)), hi(bf));
    const __m256i bPrev = _mm256_add_epi16(Times3x16(hi(bn - 2)), hi(bf - 2));
    const __m256i a3 = Times3x16(a);
    const __m256i aEven = _mm256_add_epi16(a3, aPrev);
    const __m256i aOdd = _mm256_add_epi16(a3, aNext);
    const __m256i bEven = _mm256_add_epi16(Times3x16(bPrev), b);
    const __m256i bOdd = _mm256_add_epi16(Times3x16(b), bPrev);
    const __m256i greenB = lo(bn);
    const __m256i gEven = _mm256_srli_epi16(_mm256_add_epi16(greenB, hi(an - 2)), 1);
    const __m256i gOdd = _mm256_srli_epi16(_mm256_add_epi16(greenB, hi(an)), 1);
    const __m256i factorA = _mm256_set1_epi16(int16_t(pr.aIsBlue ? pass.factorB : pass.factorR));
    const __m256i factorB = _mm256_set1_epi16(int16_t(pr.aIsBlue ? pass.factorR : pass.factorB));
    const __m256i planeA = Pack8(Scale8<gain>(aEven, factorA), Scale8<gain>(aOdd, factorA));
    const __m256i planeB = Pack8(Scale8<gain>(bEven, factorB), Scale8<gain>(bOdd, factorB));
    const __m256i green = Pack8(gEven, gOdd);
    uint8_t* out = row.dst + 3 * int64_t(j);
    if (pr.aIsBlue)
        avx2::StoreBgr8<avx2::PlaneOrder::EvenOdd>(out, planeA, green, planeB);
    else
        avx2::StoreBgr8<avx2::PlaneOrder::EvenOdd>(out, planeB, green, planeA);
}

// Whole steps from first on; a short end is covered by one more step that
// ends at end, which writes some pixels twice with the same values. A run
// shorter than one step goes to the plain kernel with the same rounding.
template <int stepPixels, class StepFn, class PlainFn>
void RunRow(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end, StepFn step, PlainFn plain)
{
    if (end - first < stepPixels) {
        plain(pass, row, first, end);
        return;
    }
    int32_t j = first;
    for (; j + stepPixels <= end; j += stepPixels)
        step(pass, row, j);
    if (j < end)
        step(pass, row, end - stepPixels);
}

// ---- 16-bit samples: plain rounding in 32-bit lanes --------------------------

__m256i Times3x32(__m256i v)
{
    return _mm256_add_epi32(_mm256_add_epi32(v, v), v);
}

// (sum * factor) >> 11 in signed 32-bit, then held to the largest sample.
template <bool unitGain>
__m256i ScalePlain(__m256i sum, __m256i factor, __m256i maxValue)
{
    __m256i v;
    if constexpr (unitGain)
        v = _mm256_srli_epi32(sum, 4);  // (sum * 128) >> 11
    else
        v = _mm256_srai_epi32(_mm256_mullo_epi32(sum, factor), 11);
    return _mm256_min_epi32(v, maxValue);
}

// Blue, green and red of 16 output pixels, the even and the odd ones in the
// 8 lanes of a vector each.
struct Planes32 {
    __m256i blueEven, blueOdd, greenEven, greenOdd, redEven, redOdd;
};

template <bool unitGain>
Planes32 Compute32(const BayerPass& pass, const BayerRow& row, int32_t j)
{
    const BayerPlaneRows pr = BayerPlanesAt(pass, row, j);
    const uint16_t* an = reinterpret_cast<const uint16_t*>(row.src[pr.aNear]) + j;
    const uint16_t* af = reinterpret_cast<const uint16_t*>(row.src[pr.aFar]) + j;
    const uint16_t* bn = reinterpret_cast<const uint16_t*>(row.src[pr.bNear]) + j;
    const uint16_t* bf = reinterpret_cast<const uint16_t*>(row.src[pr.bFar]) + j;
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    auto lo = [&](const uint16_t* p) { return _mm256_and_si256(Load(p), low); };
    auto hi = [](const uint16_t* p) { return _mm256_srli_epi32(Load(p), 16); };
    const __m256i a = _mm256_add_epi32(Times3x32(lo(an)), lo(af));
    const __m256i aPrev = _mm256_add_epi32(Times3x32(lo(an - 2)), lo(af - 2));
    const __m256i aNext = _mm256_add_epi32(Times3x32(lo(an + 2)), lo(af + 2));
    const __m256i b = _mm256_add_epi32(Times3x32(hi(bn)), hi(bf));
    const __m256i bPrev = _mm256_add_epi32(Times3x32(hi(bn - 2)), hi(bf - 2));
    const __m256i a3 = Times3x32(a);
    const __m256i maxValue = _mm256_set1_epi32(pass.maxValue);
    const __m256i greenB = lo(bn);
    const __m256i factorA = _mm256_set1_epi32(pr.aIsBlue ? pass.factorB : pass.factorR);
    const __m256i factorB = _mm256_set1_epi32(pr.aIsBlue ? pass.factorR : pass.factorB);
    const __m256i aEven = ScalePlain<unitGain>(_mm256_add_epi32(a3, aPrev), factorA, maxValue);
    const __m256i aOdd = ScalePlain<unitGain>(_mm256_add_epi32(a3, aNext), factorA, maxValue);
    const __m256i bEven = ScalePlain<unitGain>(_mm256_add_epi32(Times3x32(bPrev), b), factorB, maxValue);
    const __m256i bOdd = ScalePlain<unitGain>(_mm256_add_epi32(Times3x32(b), bPrev), factorB, maxValue);
    Planes32 p;
    p.greenEven = _mm256_min_epi32(_mm256_srli_epi32(_mm256_add_epi32(greenB, hi(an - 2)), 1), maxValue);
    p.greenOdd = _mm256_min_epi32(_mm256_srli_epi32(_mm256_add_epi32(greenB, hi(an)), 1), maxValue);
    p.blueEven = pr.aIsBlue ? aEven : bEven;
    p.blueOdd = pr.aIsBlue ? aOdd : bOdd;
    p.redEven = pr.aIsBlue ? bEven : aEven;
    p.redOdd = pr.aIsBlue ? bOdd : aOdd;
    return p;
}

// 16-bit samples: 16 output pixels from column j on.
template <bool unitGain>
void Step16(const BayerPass& pass, const BayerRow& row, int32_t j)
{
    const Planes32 p = Compute32<unitGain>(pass, row, j);
    // Even outputs in the low, odd ones in the high half of each lane.
    auto samples = [](__m256i even, __m256i odd) { return _mm256_or_si256(even, _mm256_slli_epi32(odd, 16)); };
    avx2::StoreBgr16(reinterpret_cast<uint16_t*>(row.dst) + 3 * int64_t(j), samples(p.blueEven, p.blueOdd),
                     samples(p.greenEven, p.greenOdd), samples(p.redEven, p.redOdd));
}

bool UnitGains(const BayerPass& pass)
{
    return pass.factorB == 128 && pass.factorR == 128;
}

}  // namespace

void DemosaicRow8Avx2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    if (UnitGains(pass))
        RunRow<32>(pass, row, first, end, Step8<Gain8::Unit>, DemosaicRow8PlainVector);
    else
        RunRow<32>(pass, row, first, end, Step8<Gain8::Vector>, DemosaicRow8PlainVector);
}

void DemosaicRow8Avx2Plain(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    if (UnitGains(pass))
        RunRow<32>(pass, row, first, end, Step8<Gain8::Unit>, DemosaicRow8Plain);
    else if (pass.factorB < 65536 && pass.factorR < 65536)
        RunRow<32>(pass, row, first, end, Step8<Gain8::Plain>, DemosaicRow8Plain);
    else
        DemosaicRow8Plain(pass, row, first, end);
}

void DemosaicRow16Avx2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    if (UnitGains(pass))
        RunRow<16>(pass, row, first, end, Step16<true>, DemosaicRow16Plain);
    else
        RunRow<16>(pass, row, first, end, Step16<false>, DemosaicRow16Plain);
}

/*
 * Picks one of four constant ten-tap tables by the analysis and highpass bits. The tables are
 * static, so a returned pointer outlives the bank and must not be freed.
 */
#include "imaging/fusion/WaveletFarras.h"

namespace FUSION {

namespace {

constexpr float a = 0.088388346f;
constexpr float b = 0.011226792f;
constexpr float c = 0.69588f;

// Analysis lowpass and highpass; synthesis reads them backwards.
constexpr float FarrasAnalysisLow[10] = {0, 0, -a, a, c, c, a, -a, b, b};
// The lowpass backwards with its even-indexed taps negated: b, b, -a, a becomes -b, b, a, a.
constexpr float FarrasAnalysisHigh[10] = {-b, b, a, a, -c, c, -a, -a, 0, 0};
constexpr float FarrasSynthesisLow[10] = {b, b, -a, a, c, c, a, -a, 0, 0};
constexpr float FarrasSynthesisHigh[10] = {0, 0, -a, -a, c, -c, a, a, b, -b};

}  // namespace

const float* CWaveletFarras::GetFilter(int32_t flags) const
{
    const bool high = flags & WAVELET_HIGHPASS;
    if (flags & WAVELET_ANALYSIS)
        return high ? FarrasAnalysisHigh : FarrasAnalysisLow;
    return high ? FarrasSynthesisHigh : FarrasSynthesisLow;
}

}  // namespace FUSION

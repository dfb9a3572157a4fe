/*
 * Runs the levels of a wavelet transform as a chain of filter passes over shrinking windows of a
 * plane. ForwardTree analyses a window and moves on to its top-left quarter, where the low band
 * lands; InverseTree walks the same windows from the smallest back to the full plane. The
 * single-tree and four-tree calls share these two templates and differ in the tree bits they add
 * to the filter selectors. The inverse needs the level count that the forward run reported.
 */
#include "imaging/fusion/Dwt.h"

#include "imaging/fusion/Fusion.h"

namespace FUSION {

namespace {

constexpr int32_t AnalysisLow = WAVELET_ANALYSIS | WAVELET_LOWPASS;
constexpr int32_t AnalysisHigh = WAVELET_ANALYSIS | WAVELET_HIGHPASS;
constexpr int32_t SynthesisLow = WAVELET_SYNTHESIS | WAVELET_LOWPASS;
constexpr int32_t SynthesisHigh = WAVELET_SYNTHESIS | WAVELET_HIGHPASS;
constexpr int32_t Trees[2] = {WAVELET_TREE_A, WAVELET_TREE_B};
// Rows of a band of the mean of the four trees.
constexpr int32_t MinMeanRows = 16;

// The test for positive sides matters for an empty plane with minimum sizes of 0: 0 is even and
// halves to 0, so the loop in ForwardTree would not end.
bool LevelFits(int32_t width, int32_t height, int32_t minWidth, int32_t minHeight)
{
    return width > 0 && height > 0 && width >= minWidth && height >= minHeight && width % 2 == 0 &&
           height % 2 == 0;
}

}  // namespace

void CDwt::SetupProgress(const CRef<CProgressCallback>& receiver)
{
    CUserProgressCallback::Attach(m_Adapter, m_Filter, receiver);
}

void CDwt::BeginProgress(int32_t width, int32_t height, int32_t minSize, int32_t trees)
{
    if (m_Adapter)
        m_Adapter->Begin(trees * CountLevelSteps(width, height, minSize));
}

template <class Bank>
int32_t CDwt::ForwardTree(const CPlane& plane, int32_t& levels, const Bank& firstLevel, const Bank& furtherLevels,
                          int32_t rowTree, int32_t columnTree, int32_t minWidth, int32_t minHeight)
{
    levels = 0;
    CPlane window = plane;
    // A 96 x 64 plane with minimum sizes of 16 passes at 96 x 64, 48 x 32 and 24 x 16 and stops at
    // 12 x 8, so levels becomes 3.
    while (LevelFits(window.Width(), window.Height(), minWidth, minHeight)) {
        const Bank& bank = levels == 0 ? firstLevel : furtherLevels;
        if (m_Adapter)
            m_Adapter->SetPassTotal(window.Width() + window.Height());
        const int32_t code =
            m_Filter.Analyze(window, bank.GetFilter(AnalysisLow | columnTree), bank.GetFilter(AnalysisHigh | columnTree),
                             bank.GetFilter(AnalysisLow | rowTree), bank.GetFilter(AnalysisHigh | rowTree),
                             bank.GetLength());
        // A stop leaves the plane partly transformed, with levels holding the number of completed
        // levels.
        if (code != FUSION_OK)
            return code;
        window = window.Window(0, 0, window.Width() / 2, window.Height() / 2);
        ++levels;
    }
    return FUSION_OK;
}

// Synthesises from the coarsest level out; the finest level, analysed with
// the first-level bank, is synthesised with it.
template <class Bank>
int32_t CDwt::InverseTree(const CPlane& plane, int32_t levels, const Bank& firstLevel, const Bank& furtherLevels,
                          int32_t rowTree, int32_t columnTree)
{
    if (levels <= 0)
        return FUSION_OK;
    // The limit of 30 is tested first so that the shifts stay below the width of the type. The
    // other tests refuse a level count whose smallest window has a side under 2.
    if (levels > 30 || (plane.Width() >> (levels - 1)) < 2 || (plane.Height() >> (levels - 1)) < 2)
        return FUSION_FAILED;
    // The shift is levels - 1 because synthesis starts on the window the coarsest level analysed,
    // not on its low quarter: 96 x 64 with 3 levels starts at 24 x 16.
    int32_t width = plane.Width() >> (levels - 1);
    int32_t height = plane.Height() >> (levels - 1);
    for (int32_t level = levels - 1; level >= 0; --level) {
        const Bank& bank = level == 0 ? firstLevel : furtherLevels;
        if (m_Adapter)
            m_Adapter->SetPassTotal(width + height);
        const int32_t code = m_Filter.Synthesize(
            plane.Window(0, 0, width, height), bank.GetFilter(SynthesisLow | columnTree),
            bank.GetFilter(SynthesisHigh | columnTree), bank.GetFilter(SynthesisLow | rowTree),
            bank.GetFilter(SynthesisHigh | rowTree), bank.GetLength());
        if (code != FUSION_OK)
            return code;
        width *= 2;
        height *= 2;
    }
    return FUSION_OK;
}

int32_t CDwt::Forward(CPlane& result, int32_t& levels, const CPlane& plane, const CWavelet& firstLevel,
                      const CWavelet& furtherLevels, int32_t minWidth, int32_t minHeight)
{
    const int32_t code = ForwardTree(plane, levels, firstLevel, furtherLevels, 0, 0, minWidth, minHeight);
    if (code == FUSION_OK)
        result = plane;
    return code;
}

int32_t CDwt::Inverse(CPlane& out, const CPlane& coefficients, int32_t levels, const CWavelet& firstLevel,
                      const CWavelet& furtherLevels)
{
    const int32_t code = InverseTree(coefficients, levels, firstLevel, furtherLevels, 0, 0);
    if (code == FUSION_OK)
        out = coefficients;
    return code;
}

int32_t CDwt::ForwardDual(DUALPAIR pairs[2], const CPlane& plane, const CWaveletDualComplex& firstLevel,
                          const CWaveletDualComplex& furtherLevels, int32_t minWidth, int32_t minHeight)
{
    // The three copies must be taken before the first ForwardTree call, which overwrites the
    // samples of plane.
    pairs[0].imaginary = plane.Copy(m_Pool);
    pairs[1].real = plane.Copy(m_Pool);
    pairs[1].imaginary = plane.Copy(m_Pool);
    pairs[0].real = plane;
    for (int32_t row = 0; row < 2; ++row) {
        const CPlane* planes[2] = {&pairs[row].real, &pairs[row].imaginary};
        for (int32_t column = 0; column < 2; ++column) {
            const int32_t code = ForwardTree(*planes[column], pairs[row].levels, firstLevel, furtherLevels,
                                             Trees[row], Trees[column], minWidth, minHeight);
            if (code != FUSION_OK)
                return code;
        }
    }
    return FUSION_OK;
}

int32_t CDwt::InverseDual(CPlane& out, DUALPAIR pairs[2], const CWaveletDualComplex&,
                          const CWaveletDualComplex& furtherLevels)
{
    for (int32_t row = 0; row < 2; ++row) {
        const CPlane* planes[2] = {&pairs[row].real, &pairs[row].imaginary};
        for (int32_t column = 0; column < 2; ++column) {
            const int32_t code = InverseTree(*planes[column], pairs[row].levels, furtherLevels, furtherLevels,
                                             Trees[row], Trees[column]);
            if (code != FUSION_OK)
                return code;
        }
    }
    CPlane& mean = pairs[0].real;
    // Each band writes its own rows and reads a sample before overwriting it, so the first plane
    // can hold the mean without locking.
    RunBands(m_Pool, mean.Height(), MinMeanRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y) {
            float* m = mean.Row(y);
            const float* b = pairs[0].imaginary.Row(y);
            const float* c = pairs[1].real.Row(y);
            const float* d = pairs[1].imaginary.Row(y);
            for (int32_t x = 0; x < mean.Width(); ++x)
                m[x] = (m[x] + b[x] + c[x] + d[x]) * 0.25f;
        }
    });
    out = mean;
    return FUSION_OK;
}

// With a minSize of 16, 96 goes to 48, 24 and 12, while 64 stops at 16 because a side equal to
// minSize is not halved again. minSize must not be negative, as a side of 0 would stay above it
// forever.
int32_t CDwt::LowSide(int32_t side, int32_t minSize)
{
    side /= 2;
    while (side > minSize)
        side /= 2;
    return side;
}

void CDwt::SplitRegions(const CPlane& plane, int32_t levels, int32_t minSize, CPlane& low, CPlane& below,
                        CPlane& right)
{
    // levels only tells whether there is a low region; its size comes from minSize. A 96 x 96
    // plane with minSize 16 splits into low 12 x 12, below 12 x 84 and right 84 x 96, which cover
    // each sample once. With levels 0, below and right are empty.
    const int32_t width = levels > 0 ? LowSide(plane.Width(), minSize) : plane.Width();
    const int32_t height = levels > 0 ? LowSide(plane.Height(), minSize) : plane.Height();
    low = plane.Window(0, 0, width, height);
    below = plane.Window(0, height, width, plane.Height() - height);
    right = plane.Window(width, 0, plane.Width() - width, plane.Height());
}

}  // namespace FUSION

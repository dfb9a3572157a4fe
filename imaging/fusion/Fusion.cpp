/*
 * Drives an engine through one series: Init installs the rule and moves the state to READY,
 * AddImage copies an image into m_Plane and has the derived class's FuseImage merge it, and
 * GetResult has Reconstruct read the merge back. Init must come first, because it supplies the
 * rule that the FuseRows helpers dereference. The two counting functions at the end give the depth
 * of a decomposition and its progress steps.
 */
#include "imaging/fusion/Fusion.h"

#include <new>

#include "imaging/fusion/MaxSelectRule.h"

namespace FUSION {

CFusion::CFusion() = default;

CFusion::~CFusion() = default;

bool CFusion::Init()
{
    m_Rule = new CMaxSelectRule;
    m_MinLevelSize = 16;
    m_Progress.Release();
    if (!Validate())
        return false;
    m_State = FUSION_STATE_VALIDATED;
    m_ImageCount = 0;
    m_State = Prepare() ? FUSION_STATE_READY : FUSION_STATE_PREPARE_FAILED;
    return m_State != FUSION_STATE_PREPARE_FAILED;
}

int32_t CFusion::AddImage(const CPlane& plane)
{
    // Every image of a series must have the size of the first: the running
    // result is merged sample by sample.
    if (m_ImageCount > 0 && (plane.Width() != m_Plane.Width() || plane.Height() != m_Plane.Height()))
        return FUSION_FAILED;
    try {
        plane.CopyTo(m_Plane, m_Pool);
        if (FuseImage() != FUSION_OK)
            return FUSION_FAILED;
    } catch (const std::bad_alloc&) {
        return FUSION_FAILED;
    }
    // Counted only after FuseImage succeeds: the wavelet engines read a count of 0 there as the
    // first image and adopt its transform instead of merging.
    ++m_ImageCount;
    m_State = FUSION_STATE_HOLDS_IMAGE;
    return FUSION_OK;
}

int32_t CFusion::GetResult(CPlane& out)
{
    if (m_State != FUSION_STATE_HOLDS_IMAGE)
        return FUSION_OK;
    try {
        return Reconstruct(out);
    } catch (const std::bad_alloc&) {
        return FUSION_FAILED;
    }
}

namespace {

// Rows of a band of the rule's work.
constexpr int32_t MinRuleRows = 16;

}  // namespace

void CFusion::FuseRows(const CPlane& destination, const CPlane& source, bool highpass) const
{
    RunBands(m_Pool, source.Height(), MinRuleRows, [&](int32_t from, int32_t to) {
        // The band views share samples with their planes, so the rule's writes land in
        // destination; cutting both at the same rows keeps the samples paired.
        const CPlane d = destination.Rows(from, to), s = source.Rows(from, to);
        if (highpass)
            m_Rule->FuseHighpass(d, s);
        else
            m_Rule->FuseLowpass(d, s);
    });
}

void CFusion::FuseRowsComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                              const CPlane& sourceReal, const CPlane& sourceImaginary, bool highpass) const
{
    RunBands(m_Pool, sourceReal.Height(), MinRuleRows, [&](int32_t from, int32_t to) {
        const CPlane dr = destinationReal.Rows(from, to), di = destinationImaginary.Rows(from, to);
        const CPlane sr = sourceReal.Rows(from, to), si = sourceImaginary.Rows(from, to);
        if (highpass)
            m_Rule->FuseHighpassComplex(dr, di, sr, si);
        else
            m_Rule->FuseLowpassComplex(dr, di, sr, si);
    });
}

int32_t CountLevels(int32_t width, int32_t height, int32_t minSize)
{
    int32_t levels = 0;
    // For 64 x 48 and minSize 16 the sides go to 32 x 24 and then 16 x 12, which gives 2 levels.
    // The tests for positive sides matter when minSize is 0 or less, where a 0 x 0 plane would
    // otherwise halve for ever.
    while (width > 0 && height > 0 && width >= minSize && height >= minSize && width % 2 == 0 &&
           height % 2 == 0) {
        width /= 2;
        height /= 2;
        ++levels;
    }
    return levels;
}

int32_t CountLevelSteps(int32_t width, int32_t height, int32_t minSize)
{
    int32_t steps = 0;
    for (int32_t levels = CountLevels(width, height, minSize); levels > 0; --levels) {
        // A 64 x 48 plane with minSize 16 gives 112 + 56 = 168 steps.
        steps += width + height;
        width /= 2;
        height /= 2;
    }
    return steps;
}

}  // namespace FUSION

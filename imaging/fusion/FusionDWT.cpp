/*
 * Keeps one running plane of wavelet coefficients, m_Coefficients, with its depth in m_Levels, and
 * merges the transform of each further image into it by region. The size check in
 * CFusion::AddImage gives the running and the new transform equal levels, so their regions line
 * up. CloneCoefficients also serves the dual-tree engine's Clone.
 */
#include "imaging/fusion/FusionDWT.h"

#include <algorithm>

namespace FUSION {

CFusionDWT::CFusionDWT() : m_Bank(new CWaveletFarras) {}

CFusionDWT::~CFusionDWT() = default;

void CFusionDWT::SetPool(CBandPool* pool)
{
    // The base uses the pool for plane copies and rule bands, the transform for its own passes, so
    // both have to be told.
    CFusion::SetPool(pool);
    m_Transform.SetPool(pool);
}

int32_t CFusionDWT::FuseImage()
{
    m_Transform.SetupProgress(m_Progress);
    m_Transform.BeginProgress(m_Plane.Width(), m_Plane.Height(), m_MinLevelSize, 1);
    CPlane transform;
    int32_t levels = 0;
    const int32_t code =
        m_Transform.Forward(transform, levels, m_Plane, *m_Bank, *m_Bank, m_MinLevelSize, m_MinLevelSize);
    if (code != FUSION_OK)
        return code;
    if (m_ImageCount == 0) {
        // The working plane is a compact copy of its own, made for this image:
        // the transform in it becomes the running coefficients as it is.
        m_Coefficients = transform;
        m_Levels = levels;
        return FUSION_OK;
    }
    CPlane low, below, right, newLow, newBelow, newRight;
    CDwt::SplitRegions(m_Coefficients, m_Levels, m_MinLevelSize, low, below, right);
    CDwt::SplitRegions(transform, levels, m_MinLevelSize, newLow, newBelow, newRight);
    FuseRows(low, newLow, false);
    FuseRows(below, newBelow, true);
    FuseRows(right, newRight, true);
    return FUSION_OK;
}

int32_t CFusionDWT::Reconstruct(CPlane& out)
{
    if (m_ImageCount > 1) {
        CPlane low, below, right;
        CDwt::SplitRegions(m_Coefficients, m_Levels, m_MinLevelSize, low, below, right);
        m_Rule->FinishLowpass(low, *this);
    }
    m_Transform.SetupProgress(m_Progress);
    m_Transform.BeginProgress(m_Coefficients.Width(), m_Coefficients.Height(), m_MinLevelSize, 1);
    const int32_t code = m_Transform.Inverse(m_Plane, m_Coefficients, m_Levels, *m_Bank, *m_Bank);
    if (code == FUSION_OK)
        out = m_Plane;
    return code;
}

CPlane CloneCoefficients(const CPlane& plane, int32_t level, int32_t& levels)
{
    if (level <= 1)
        return plane.Copy();
    // Level 3 shifts by 2: a 256 x 128 plane with 5 levels gives a 64 x 32 block, scaled by 1/3,
    // with 3 levels left. The cap of 31 keeps the shift defined for 32-bit sides, and Copy
    // detaches the block so that Scale does not alter the source.
    const int32_t shift = std::min(level - 1, 31);
    CPlane coarse = plane.Window(0, 0, plane.Width() >> shift, plane.Height() >> shift).Copy();
    coarse.Scale(1.0f / static_cast<float>(level));
    levels = std::max(levels - (level - 1), 0);
    return coarse;
}

CRef<CFusion> CFusionDWT::Clone(int32_t level) const
{
    CRef<CFusionDWT> clone = new CFusionDWT;
    clone->m_Levels = m_Levels;
    clone->m_Coefficients = CloneCoefficients(m_Coefficients, level, clone->m_Levels);
    return clone;
}

}  // namespace FUSION

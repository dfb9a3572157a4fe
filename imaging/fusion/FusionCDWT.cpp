/*
 * Runs each image through the dual-tree transform and merges the outcome into two running pairs of
 * real and imaginary planes, m_Pairs. The first image's pairs are adopted as they are; later ones
 * are split into a low and two detail regions and fused region by region. Reconstruct inverts the
 * pairs into m_Plane. The forward transform and the splits must use the same m_MinLevelSize, or
 * the regions would not match the coefficients.
 */
#include "imaging/fusion/FusionCDWT.h"

#include "imaging/fusion/FusionDWT.h"

namespace FUSION {

namespace {

constexpr int32_t DualTrees = 4;

// The low region and the two detail regions of both parts of a pair.
struct PAIRREGIONS {
    CPlane real[3];
    CPlane imaginary[3];
};

PAIRREGIONS Split(const DUALPAIR& pair, int32_t minSize)
{
    PAIRREGIONS regions;
    CDwt::SplitRegions(pair.real, pair.levels, minSize, regions.real[0], regions.real[1], regions.real[2]);
    CDwt::SplitRegions(pair.imaginary, pair.levels, minSize, regions.imaginary[0], regions.imaginary[1],
                       regions.imaginary[2]);
    return regions;
}

}  // namespace

CFusionCDWT::CFusionCDWT() : m_FirstBank(new CWaveletKingsbury), m_FurtherBank(new CWaveletKingsbury) {}

CFusionCDWT::~CFusionCDWT() = default;

void CFusionCDWT::SetPool(CBandPool* pool)
{
    CFusion::SetPool(pool);
    m_Transform.SetPool(pool);
}

int32_t CFusionCDWT::FuseImage()
{
    m_Transform.SetupProgress(m_Progress);
    m_Transform.BeginProgress(m_Plane.Width(), m_Plane.Height(), m_MinLevelSize, DualTrees);
    // Kept local until the transform has succeeded, so a stopped pass leaves m_Pairs untouched.
    DUALPAIR added[2];
    const int32_t code =
        m_Transform.ForwardDual(added, m_Plane, *m_FirstBank, *m_FurtherBank, m_MinLevelSize, m_MinLevelSize);
    if (code != FUSION_OK)
        return code;
    if (m_ImageCount == 0) {
        // The new planes are compact and this engine's own.
        m_Pairs[0] = added[0];
        m_Pairs[1] = added[1];
        return FUSION_OK;
    }
    for (int32_t row = 0; row < 2; ++row) {
        const PAIRREGIONS running = Split(m_Pairs[row], m_MinLevelSize);
        const PAIRREGIONS fresh = Split(added[row], m_MinLevelSize);
        for (int32_t region = 0; region < 3; ++region)
            FuseRowsComplex(running.real[region], running.imaginary[region], fresh.real[region],
                            fresh.imaginary[region], region > 0);
    }
    return FUSION_OK;
}

int32_t CFusionCDWT::Reconstruct(CPlane& out)
{
    // A single image was adopted unmerged and needs no finishing. The regions are views, so
    // finishing changes m_Pairs itself and must happen once per series.
    if (m_ImageCount > 1) {
        for (const DUALPAIR& pair : m_Pairs) {
            const PAIRREGIONS regions = Split(pair, m_MinLevelSize);
            m_Rule->FinishLowpassComplex(regions.real[0], regions.imaginary[0], *this);
        }
    }
    m_Transform.SetupProgress(m_Progress);
    m_Transform.BeginProgress(m_Pairs[0].real.Width(), m_Pairs[0].real.Height(), m_MinLevelSize, DualTrees);
    const int32_t code = m_Transform.InverseDual(m_Plane, m_Pairs, *m_FirstBank, *m_FurtherBank);
    if (code == FUSION_OK)
        out = m_Plane;
    return code;
}

CRef<CFusion> CFusionCDWT::Clone(int32_t level) const
{
    CRef<CFusionCDWT> clone = new CFusionCDWT;
    for (int32_t row = 0; row < 2; ++row) {
        const DUALPAIR& source = m_Pairs[row];
        DUALPAIR& pair = clone->m_Pairs[row];
        pair.levels = source.levels;
        pair.real = CloneCoefficients(source.real, level, pair.levels);
        // CloneCoefficients lowers the count it is given, so the imaginary plane gets a throwaway
        // copy: with 5 levels and level 3 the pair keeps 3, where passing pair.levels twice would
        // leave 1.
        int32_t levels = source.levels;
        pair.imaginary = CloneCoefficients(source.imaginary, level, levels);
    }
    return clone;
}

}  // namespace FUSION

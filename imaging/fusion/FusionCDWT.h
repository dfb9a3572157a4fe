#pragma once
// Fusion in the domain of the dual-tree complex wavelet transform with
// Kingsbury's Q-shift filters: for each row tree, the column-tree-a plane is
// the real and the column-tree-b plane the imaginary part of complex
// coefficients, which are fused as a whole by their modulus.
#include "imaging/fusion/Dwt.h"
#include "imaging/fusion/Fusion.h"
#include "imaging/fusion/WaveletKingsbury.h"

namespace FUSION {

class CFusionCDWT : public CFusion {
public:
    CFusionCDWT();
    ~CFusionCDWT() override;

    CRef<CFusion> Clone(int32_t level) const override;
    bool Validate() override { return true; }
    bool Prepare() override { return true; }
    void SetPool(CBandPool* pool) override;
    int32_t FuseImage() override;
    int32_t Reconstruct(CPlane& out) override;
    bool IsValid() const override { return true; }

    const DUALPAIR& GetPair(int32_t rowTree) const { return m_Pairs[rowTree]; }
    const CDwt& GetTransform() const { return m_Transform; }

private:
    CDwt m_Transform;
    DUALPAIR m_Pairs[2];
    CRef<CWaveletKingsbury> m_FirstBank;
    CRef<CWaveletKingsbury> m_FurtherBank;
};

}  // namespace FUSION

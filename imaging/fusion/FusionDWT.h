#pragma once
// Fusion in the domain of a separable discrete wavelet transform with
// Farras' filters: the low region of the coefficients is averaged over the
// images, every other coefficient goes to the image of largest magnitude.
#include "imaging/fusion/Dwt.h"
#include "imaging/fusion/Fusion.h"
#include "imaging/fusion/WaveletFarras.h"

namespace FUSION {

class CFusionDWT : public CFusion {
public:
    CFusionDWT();
    ~CFusionDWT() override;

    CRef<CFusion> Clone(int32_t level) const override;
    bool Validate() override { return true; }
    bool Prepare() override { return true; }
    void SetPool(CBandPool* pool) override;
    int32_t FuseImage() override;
    int32_t Reconstruct(CPlane& out) override;
    bool IsValid() const override { return true; }

    const CPlane& GetCoefficients() const { return m_Coefficients; }
    int32_t GetLevelCount() const { return m_Levels; }
    const CDwt& GetTransform() const { return m_Transform; }

private:
    CDwt m_Transform;
    CRef<CWaveletFarras> m_Bank;
    CPlane m_Coefficients;
    int32_t m_Levels = 0;
};

// The coarse part of a coefficient plane for the engines' Clone(n): for n > 1
// the top-left (W / 2^(n-1)) x (H / 2^(n-1)) block, every sample times 1/n,
// with n - 1 fewer levels; for n <= 1 a copy.
CPlane CloneCoefficients(const CPlane& plane, int32_t level, int32_t& levels);

}  // namespace FUSION

#pragma once
// The selection rule of the fusion engines: the low band becomes the plain
// mean of all images, and at every detail position the coefficient of largest
// magnitude (largest modulus for complex ones) wins. A later image must be
// strictly stronger to replace a coefficient, so the earliest image wins ties,
// and a NaN neither replaces nor is replaced.
#include "imaging/fusion/FusionRule.h"

namespace FUSION {

class CMaxSelectRule : public CFusionRule {
public:
    // destination += source
    void FuseLowpass(const CPlane& destination, const CPlane& source) override;
    // destination = source where |source| > |destination|
    void FuseHighpass(const CPlane& destination, const CPlane& source) override;
    void FuseLowpassComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                            const CPlane& sourceReal, const CPlane& sourceImaginary) override;
    // Both parts of a position are replaced together, by modulus.
    void FuseHighpassComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                             const CPlane& sourceReal, const CPlane& sourceImaginary) override;
    // Divides by the engine's image count.
    void FinishLowpass(const CPlane& plane, const CFusion& engine) override;
    void FinishHighpass(const CPlane& plane, const CFusion& engine) override;
    void FinishLowpassComplex(const CPlane& real, const CPlane& imaginary, const CFusion& engine) override;
    void FinishHighpassComplex(const CPlane& real, const CPlane& imaginary, const CFusion& engine) override;
    CRef<CFusionRule> Clone() const override;
};

}  // namespace FUSION

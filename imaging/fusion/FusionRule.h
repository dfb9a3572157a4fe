#pragma once
// How the coefficients of several images combine into one: the low band of
// every image is collected (Fuse...) and finished once all images are in
// (Finish...); detail coefficients are chosen position by position. The
// planes of one call have equal sizes; each operation loops over the rows and
// columns of the source plane.
#include "imaging/fusion/Plane.h"
#include "imaging/fusion/RefTarget.h"

namespace FUSION {

class CFusion;

class CFusionRule : public CRefTarget {
public:
    virtual void FuseLowpass(const CPlane& destination, const CPlane& source) = 0;
    virtual void FuseHighpass(const CPlane& destination, const CPlane& source) = 0;
    virtual void FuseLowpassComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                                    const CPlane& sourceReal, const CPlane& sourceImaginary) = 0;
    virtual void FuseHighpassComplex(const CPlane& destinationReal, const CPlane& destinationImaginary,
                                     const CPlane& sourceReal, const CPlane& sourceImaginary) = 0;
    virtual void FinishLowpass(const CPlane& plane, const CFusion& engine) = 0;
    virtual void FinishHighpass(const CPlane& plane, const CFusion& engine) = 0;
    virtual void FinishLowpassComplex(const CPlane& real, const CPlane& imaginary, const CFusion& engine) = 0;
    virtual void FinishHighpassComplex(const CPlane& real, const CPlane& imaginary, const CFusion& engine) = 0;
    virtual CRef<CFusionRule> Clone() const = 0;
};

}  // namespace FUSION

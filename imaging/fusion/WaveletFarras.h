#pragma once
// Farras' nearly symmetric orthogonal ten-tap filters.
#include "imaging/fusion/Wavelet.h"

namespace FUSION {

class CWaveletFarras : public CWavelet {
public:
    const float* GetFilter(int32_t flags) const override;
};

}  // namespace FUSION

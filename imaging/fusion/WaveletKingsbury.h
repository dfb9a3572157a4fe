#pragma once
// Kingsbury's ten-tap Q-shift filters: tree b uses the time reverse of tree a,
// and each tree synthesises with the reverse of its analysis filters.
#include "imaging/fusion/Wavelet.h"

namespace FUSION {

class CWaveletKingsbury : public CWaveletDualComplex {
public:
    const float* GetFilter(int32_t flags) const override;
};

}  // namespace FUSION

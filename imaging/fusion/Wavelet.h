#pragma once
// Filter banks of the wavelet engines. A bank answers the ten-tap table that
// the WAVELETFILTER flags select; the tables are constants shared by all banks.
#include "imaging/fusion/RefTarget.h"

namespace FUSION {

// Flag bits that select a filter of a bank. The banks look at
// WAVELET_ANALYSIS (else synthesis), WAVELET_HIGHPASS (else lowpass) and, in
// the dual-tree bank, WAVELET_TREE_A (else tree b).
enum WAVELETFILTER : int32_t {
    WAVELET_ANALYSIS = 1,
    WAVELET_SYNTHESIS = 2,
    WAVELET_LOWPASS = 4,
    WAVELET_HIGHPASS = 8,
    WAVELET_TREE_A = 16,
    WAVELET_TREE_B = 32,
};

// Single-tree bank.
class CWavelet : public CRefTarget {
public:
    virtual const float* GetFilter(int32_t flags) const = 0;
    virtual int32_t GetLength() const { return 10; }
};

// Dual-tree bank: two trees of filters.
class CWaveletDualComplex : public CRefTarget {
public:
    virtual const float* GetFilter(int32_t flags) const = 0;
    virtual int32_t GetLength() const { return 10; }
};

}  // namespace FUSION

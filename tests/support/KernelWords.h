#pragma once
// The processor feature words under which the tests run each kernel of an
// operation.
#include <cstdint>
#include <vector>

#include "imaging/CpuInfo.h"

// The feature words that select each kernel of an operation on this
// processor: none (plain), SSE2 (128-bit, where the operation has such
// kernels) and, where the processor has them, AVX2 (256-bit) and AVX-512.
inline std::vector<int32_t> KernelFeatureWords(bool with128)
{
    std::vector<int32_t> words{0};
    if (with128)
        words.push_back(CPU_SSE2);
    if (NativeCpuFeatures() & CPU_AVX2)
        words.push_back(CPU_SSE2 | CPU_AVX2);
    if (NativeCpuFeatures() & CPU_AVX512)
        words.push_back(CPU_SSE2 | CPU_AVX2 | CPU_AVX512);
    return words;
}

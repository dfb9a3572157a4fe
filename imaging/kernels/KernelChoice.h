#pragma once
// The processor feature word (CpuInfo.h) by which the tone, conversion and
// statistics operations choose their vector kernels; read once per process.
#include <cstdint>

#include "imaging/CpuInfo.h"

inline int32_t KernelFeatures()
{
    static const int32_t features = GetCpuFeatures(nullptr);
    return features;
}

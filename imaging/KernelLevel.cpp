/*
 * Maps a processor feature word to the widest kernel level it allows.
 */
#include "imaging/KernelLevel.h"

#include "imaging/CpuInfo.h"

KernelLevel KernelLevelFor(int32_t cpuFeatures)
{
    if (cpuFeatures & CPU_AVX2)
        return KernelLevel::Vec256;
    if (cpuFeatures & CPU_SSE2)
        return KernelLevel::Vec128;
    return KernelLevel::Plain;
}

int32_t NativeCpuFeatures()
{
    // The first call initialises this once, even with concurrent callers.
    static const int32_t word = GetCpuFeatures(nullptr);
    return word;
}

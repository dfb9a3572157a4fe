#pragma once
// Which kernel of an operation runs on this processor. Operations with vector
// kernels pick one by the processor feature word (CpuInfo.h): the 256-bit
// kernels need AVX2 in the word, the 128-bit kernels SSE2; without either the
// plain kernel runs. Tests pass lower words to run the other kernels.
#include <cstdint>

enum class KernelLevel {
    Plain,
    Vec128,
    Vec256,
};

KernelLevel KernelLevelFor(int32_t cpuFeatures);

// The feature word of this processor, asked once per process.
int32_t NativeCpuFeatures();

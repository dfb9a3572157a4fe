// Which vector kernels the resize routines may use on this processor.
#include "imaging/kernels/KernelChoice.h"
#include "imaging/kernels/ResizeKernels.h"

bool ResizeHaveAvx2() { return (KernelFeatures() & CPU_AVX2) != 0; }

// The feature word stops at AVX2; the AVX-512 kernels ask the processor.
bool ResizeHaveAvx512()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
           && __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
#else
    return false;
#endif
}

#pragma once
// Processor identification and the feature word that chooses the vector
// kernels of the image operations. Each operation with vector kernels picks
// them from the word in its own dispatch file and has an entry ...For(word,
// ...) through which tests run every kernel level; the plain entry passes
// NativeCpuFeatures().
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Bits of the feature word.
enum : int32_t {
    CPU_MMX = 0x01,
    CPU_SSE = 0x02,
    CPU_SSE2 = 0x04,
    CPU_3DNOW = 0x08,
    CPU_SSE3 = 0x10,
    CPU_SSE42 = 0x20,
    CPU_AVX = 0x40,
    // AVX2 and FMA with the operating system saving the 256-bit registers.
    // The AVX bit alone does not promise the 256-bit integer instructions.
    CPU_AVX2 = 0x80,
    // AVX-512 foundation, byte and word, vector length and byte permutation
    // instructions with the operating system saving the mask and 512-bit
    // registers (the ZMM state); set only together with CPU_AVX2.
    CPU_AVX512 = 0x100,
};

// Where the processor's answers come from; tests give their own tables.
class ICpuidSource {
public:
    virtual ~ICpuidSource() = default;
    // EAX, EBX, ECX, EDX of a leaf and sub-leaf.
    virtual std::array<uint32_t, 4> Query(uint32_t leaf, uint32_t subleaf) const = 0;
    // The extended control register 0 (XGETBV), valid only with OSXSAVE.
    virtual uint64_t ReadXcr0() const = 0;
};

// The CPUID instruction of this processor.
const ICpuidSource& NativeCpuid();

class CCpuInfo {
public:
    explicit CCpuInfo(const ICpuidSource& source = NativeCpuid());

    int32_t m_HighestLeaf = 0;
    int32_t m_HighestExtLeaf = 0;
    std::string m_Vendor;
    std::string m_Brand;
    bool m_IsIntel = false;
    bool m_IsAmd = false;
    uint32_t m_Leaf1Ecx = 0;
    uint32_t m_Leaf1Edx = 0;
    uint32_t m_Leaf7Ebx = 0;
    uint32_t m_Leaf7Ecx = 0;
    uint32_t m_ExtLeaf1Ecx = 0;
    uint32_t m_ExtLeaf1Edx = 0;
    std::vector<std::array<uint32_t, 4>> m_StandardLeaves;
    std::vector<std::array<uint32_t, 4>> m_ExtendedLeaves;
    uint64_t m_Xcr0 = 0;  // 0 when the operating system does not offer XGETBV

    int32_t FeatureWord() const;
};

// Builds the feature word, stores it into both words (when given) and
// returns it.
int32_t GetCpuFeatures(int32_t features[2], const ICpuidSource& source = NativeCpuid());

// The feature word of this processor, built once per process.
int32_t NativeCpuFeatures();

/*
 * Turns the processor's CPUID answers into the feature word that selects vector kernels. The
 * CCpuInfo constructor does all the querying, through an ICpuidSource, and keeps the raw
 * registers; FeatureWord then only tests those stored bits. GetCpuFeatures joins the two steps for
 * a given source, and NativeCpuFeatures caches the result for the running processor.
 */
#include "imaging/CpuInfo.h"

#include <cpuid.h>
#include <cstring>

namespace {

class CNativeCpuid : public ICpuidSource {
public:
    std::array<uint32_t, 4> Query(uint32_t leaf, uint32_t subleaf) const override
    {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid_count(leaf, subleaf, a, b, c, d);
        return {a, b, c, d};
    }
    uint64_t ReadXcr0() const override
    {
        uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        return (uint64_t(hi) << 32) | lo;
    }
};

constexpr uint32_t kExtBase = 0x80000000u;
// Sanity bound on the leaf counts, so that a bad answer cannot make us loop
// for ever.
constexpr uint32_t kMaxLeaves = 0x100;

bool Bit(uint32_t word, int bit)
{
    return (word >> bit) & 1u;
}

// Appends the register's four bytes in memory order, lowest byte first on x86, which is how CPUID
// packs its text.
void AppendRegs(std::string& text, uint32_t reg)
{
    char bytes[4];
    std::memcpy(bytes, &reg, 4);
    text.append(bytes, 4);
}

}  // namespace

const ICpuidSource& NativeCpuid()
{
    static const CNativeCpuid source;
    return source;
}

CCpuInfo::CCpuInfo(const ICpuidSource& source)
{
    const auto leaf0 = source.Query(0, 0);
    m_HighestLeaf = int32_t(leaf0[0]);
    for (uint32_t leaf = 0; leaf <= leaf0[0] && leaf < kMaxLeaves; ++leaf)
        m_StandardLeaves.push_back(source.Query(leaf, 0));
    // The vendor text lies in EBX, EDX, ECX, in that order: "Genu", "ineI", "ntel".
    AppendRegs(m_Vendor, leaf0[1]);
    AppendRegs(m_Vendor, leaf0[3]);
    AppendRegs(m_Vendor, leaf0[2]);
    m_IsIntel = m_Vendor == "GenuineIntel";
    m_IsAmd = m_Vendor == "AuthenticAMD";
    if (leaf0[0] >= 1) {
        const auto leaf1 = source.Query(1, 0);
        m_Leaf1Ecx = leaf1[2];
        m_Leaf1Edx = leaf1[3];
    }
    // Leaves above the highest reported one hold no valid answer, so the leaf 7 words stay 0 and
    // FeatureWord sets neither CPU_AVX2 nor CPU_AVX512.
    if (leaf0[0] >= 7) {
        const auto leaf7 = source.Query(7, 0);
        m_Leaf7Ebx = leaf7[1];
        m_Leaf7Ecx = leaf7[2];
    }
    const uint32_t highestExt = source.Query(kExtBase, 0)[0];
    m_HighestExtLeaf = int32_t(highestExt);
    // Runs zero times when the answer is below 0x80000000, that is, without extended leaves;
    // 0x80000008 gives nine entries.
    for (uint32_t leaf = kExtBase; leaf >= kExtBase && leaf <= highestExt && leaf - kExtBase < kMaxLeaves;
         ++leaf)
        m_ExtendedLeaves.push_back(source.Query(leaf, 0));
    if (highestExt > kExtBase) {
        const auto ext1 = source.Query(kExtBase + 1, 0);
        m_ExtLeaf1Ecx = ext1[2];
        m_ExtLeaf1Edx = ext1[3];
    }
    // The brand text needs all three leaves up to 0x80000004, 16 bytes each.
    if (highestExt > kExtBase + 3) {
        std::string brand;
        for (uint32_t leaf = kExtBase + 2; leaf <= kExtBase + 4; ++leaf)
            for (uint32_t reg : source.Query(leaf, 0))
                AppendRegs(brand, reg);
        // Cuts at the first zero byte; without one, find returns npos and all 48 bytes stay.
        m_Brand = brand.substr(0, brand.find('\0'));
    }
    // XGETBV faults as an invalid instruction when OSXSAVE is clear, so this test must come first.
    if (Bit(m_Leaf1Ecx, 27))  // OSXSAVE: XGETBV is available
        m_Xcr0 = source.ReadXcr0();
}

int32_t CCpuInfo::FeatureWord() const
{
    int32_t word = 0;
    if (Bit(m_Leaf1Edx, 23))
        word |= CPU_MMX;
    if (Bit(m_Leaf1Edx, 25))
        word |= CPU_SSE;
    if (Bit(m_Leaf1Edx, 26))
        word |= CPU_SSE2;
    if (m_IsAmd && Bit(m_ExtLeaf1Edx, 31))
        word |= CPU_3DNOW;
    if (Bit(m_Leaf1Ecx, 0))
        word |= CPU_SSE3;
    if (Bit(m_Leaf1Ecx, 20))
        word |= CPU_SSE42;
    if (Bit(m_Leaf1Ecx, 28))
        word |= CPU_AVX;
    // The registers are usable only when the system saves the SSE and AVX
    // state (XCR0 bits 1 and 2).
    const bool osAvx = Bit(m_Leaf1Ecx, 27) && (m_Xcr0 & 0x6) == 0x6;
    // The 256-bit kernels are built with fused multiply-add as well.
    if (Bit(m_Leaf1Ecx, 28) && osAvx && Bit(m_Leaf7Ebx, 5) && Bit(m_Leaf1Ecx, 12))
        word |= CPU_AVX2;
    // The 512-bit registers are usable only when the system also saves the
    // mask registers and both halves of the ZMM state (XCR0 bits 5 to 7).
    const bool osZmm = (m_Xcr0 & 0xE6) == 0xE6;
    const bool avx512 = Bit(m_Leaf7Ebx, 16) && Bit(m_Leaf7Ebx, 30) && Bit(m_Leaf7Ebx, 31) && Bit(m_Leaf7Ecx, 1);
    // Reads the CPU_AVX2 bit set above, so this step must stay after it. 0xE6 is bits 1, 2, 5, 6
    // and 7.
    if ((word & CPU_AVX2) && osZmm && avx512)
        word |= CPU_AVX512;
    return word;
}

int32_t GetCpuFeatures(int32_t features[2], const ICpuidSource& source)
{
    const int32_t word = CCpuInfo(source).FeatureWord();
    if (features) {
        features[0] = word;
        features[1] = word;
    }
    return word;
}

int32_t NativeCpuFeatures()
{
    // The static is initialised once, even when several threads make the first call together.
    static const int32_t word = GetCpuFeatures(nullptr);
    return word;
}

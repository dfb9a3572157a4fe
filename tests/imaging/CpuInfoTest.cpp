/*
 * Hands made-up CPUID and XCR0 answers to GetCpuFeatures and CCpuInfo and compares the feature
 * word, vendor, brand and leaf counts they derive. The tests fill a CTableCpuid, usually through
 * Processor, and pass it as the ICpuidSource, so these results do not depend on the machine that
 * runs them. The table must be complete before the call or constructor that reads it. The last
 * test asks the real processor instead and checks only that SSE2 is present and that two ways of
 * asking agree.
 */
#include "imaging/CpuInfo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <map>

namespace {

// A processor described by a table of leaves.
class CTableCpuid : public ICpuidSource {
public:
    // Keyed by leaf; the four words are EAX, EBX, ECX and EDX in that order.
    std::map<uint32_t, std::array<uint32_t, 4>> leaves;
    uint64_t xcr0 = 0;

    // The subleaf is ignored, and a leaf missing from the table reads as four zeros, so its
    // features count as absent.
    std::array<uint32_t, 4> Query(uint32_t leaf, uint32_t) const override
    {
        const auto it = leaves.find(leaf);
        return it == leaves.end() ? std::array<uint32_t, 4>{} : it->second;
    }
    uint64_t ReadXcr0() const override { return xcr0; }

    void SetVendor(const char* vendor, uint32_t highest)
    {
        std::array<uint32_t, 4> r{highest, 0, 0, 0};
        // CPUID returns the vendor letters in the order EBX, EDX, ECX, hence the indices 1, 3, 2:
        // "GenuineIntel" is stored as "Genu", "ineI", "ntel".
        std::memcpy(&r[1], vendor, 4);
        std::memcpy(&r[3], vendor + 4, 4);
        std::memcpy(&r[2], vendor + 8, 4);
        leaves[0] = r;
    }
};

constexpr uint32_t Bits(std::initializer_list<int> bits)
{
    uint32_t v = 0;
    // The unsigned 1u keeps the shift well defined for bit 31, which the cases use.
    for (int b : bits)
        v |= 1u << b;
    return v;
}

CTableCpuid Processor(const char* vendor, uint32_t ecx, uint32_t edx, uint32_t leaf7ebx, uint32_t ext1edx,
                      uint64_t xcr0)
{
    CTableCpuid cpu;
    cpu.SetVendor(vendor, 7);
    cpu.leaves[1] = {0, 0, ecx, edx};
    cpu.leaves[7] = {0, leaf7ebx, 0, 0};
    // Announces extended leaves up to 0x80000004, enough for the three brand leaves that
    // IdentificationAndLeafBounds adds.
    cpu.leaves[0x80000000] = {0x80000004, 0, 0, 0};
    cpu.leaves[0x80000001] = {0, 0, 0, ext1edx};
    cpu.xcr0 = xcr0;
    return cpu;
}

const uint32_t kEdxAll = Bits({23, 25, 26});
const uint32_t kEcxSse3Sse42Avx = Bits({0, 20, 28});
const uint32_t kOsxsave = Bits({27});
const uint32_t kFma = Bits({12});

TEST(CpuFeatures, WordsFromProcessorTables)
{
    struct Case {
        const char* vendor;
        uint32_t ecx, edx, leaf7ebx, ext1edx;
        uint64_t xcr0;
        // Comparing rows isolates single bits: 0x7F adds 0x08 for 3DNow! to 0x77, and 0xF7 adds
        // 0x80 for AVX2.
        int32_t word;
    } cases[] = {
        {"GenuineIntel", kEcxSse3Sse42Avx, kEdxAll, 0, 0, 0, 0x77},
        {"AuthenticAMD", kEcxSse3Sse42Avx, kEdxAll, 0, Bits({31}), 0, 0x7F},
        // Intel never gets 3DNow!, whatever extended leaf 1 says.
        {"GenuineIntel", kEcxSse3Sse42Avx, kEdxAll, 0, Bits({31}), 0, 0x77},
        // AVX without AVX2 stays at the AVX bit.
        {"GenuineIntel", kEcxSse3Sse42Avx | kOsxsave, kEdxAll, 0, 0, 0x7, 0x77},
        // AVX2 needs the processor bits (AVX2 and FMA) and the system saving
        // the AVX state.
        {"GenuineIntel", kEcxSse3Sse42Avx | kOsxsave | kFma, kEdxAll, Bits({5}), 0, 0x7, 0xF7},
        {"GenuineIntel", kEcxSse3Sse42Avx | kOsxsave, kEdxAll, Bits({5}), 0, 0x7, 0x77},
        {"GenuineIntel", kEcxSse3Sse42Avx | kOsxsave | kFma, kEdxAll, Bits({5}), 0, 0x3, 0x77},
        {"GenuineIntel", kEcxSse3Sse42Avx | kFma, kEdxAll, Bits({5}), 0, 0x7, 0x77},
        // SSE2 and SSE3 only.
        {"GenuineIntel", Bits({0}), Bits({26}), 0, 0, 0, 0x14},
        {"GenuineIntel", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CTableCpuid cpu = Processor(c.vendor, c.ecx, c.edx, c.leaf7ebx, c.ext1edx, c.xcr0);
        // No case expects -1, so an element left unwritten would show.
        int32_t words[2] = {-1, -1};
        EXPECT_EQ(GetCpuFeatures(words, cpu), c.word) << c.vendor << " ecx " << c.ecx;
        EXPECT_EQ(words[0], c.word);
        EXPECT_EQ(words[1], c.word);
    }
}

// The AVX-512 bit needs the four instruction groups the 512-bit kernels use,
// AVX2 already in the word, and the system saving the mask and ZMM state.
TEST(CpuFeatures, Avx512NeedsTheZmmState)
{
    const uint32_t avx2Ecx = kEcxSse3Sse42Avx | kOsxsave | kFma;
    // Leaf 7 EBX: AVX2 (5), AVX512F (16), AVX512BW (30) and AVX512VL (31). The fourth AVX-512
    // group, VBMI, is bit 1 of ECX.
    const uint32_t all512 = Bits({5, 16, 30, 31});
    const uint32_t vbmi = Bits({1});
    struct {
        const char* what;
        uint32_t ecx, leaf7ebx, leaf7ecx;
        // 0xE7 adds bits 5 to 7 (mask registers, upper halves of ZMM0 to 15, ZMM16 to 31) to the
        // 0x7 that AVX2 needs; 0x67 lacks bit 7 and 0xC7 lacks bit 5.
        uint64_t xcr0;
        bool avx512;
    } const cases[] = {
        {"everything", avx2Ecx, all512, vbmi, 0xE7, true},
        {"no ZMM state saved", avx2Ecx, all512, vbmi, 0x7, false},
        {"upper ZMM registers not saved", avx2Ecx, all512, vbmi, 0x67, false},
        {"mask registers not saved", avx2Ecx, all512, vbmi, 0xC7, false},
        {"no byte permutation", avx2Ecx, all512, 0, 0xE7, false},
        {"no byte and word", avx2Ecx, Bits({5, 16, 31}), vbmi, 0xE7, false},
        {"no vector length", avx2Ecx, Bits({5, 16, 30}), vbmi, 0xE7, false},
        {"no AVX2", avx2Ecx, Bits({16, 30, 31}), vbmi, 0xE7, false},
        {"no XGETBV", kEcxSse3Sse42Avx | kFma, all512, vbmi, 0xE7, false},
    };
    for (const auto& c : cases) {
        CTableCpuid cpu = Processor("GenuineIntel", c.ecx, kEdxAll, c.leaf7ebx, 0, c.xcr0);
        cpu.leaves[7][2] = c.leaf7ecx;
        const int32_t word = GetCpuFeatures(nullptr, cpu);
        EXPECT_EQ((word & CPU_AVX512) != 0, c.avx512) << c.what;
        if (word & CPU_AVX512) {
            EXPECT_TRUE(word & CPU_AVX2) << c.what;
        }
    }
}

TEST(CpuFeatures, IdentificationAndLeafBounds)
{
    CTableCpuid cpu = Processor("AuthenticAMD", 0, 0, 0, 0, 0);
    const char brand[49] = "Test Processor 9000                             ";
    for (int i = 0; i < 3; ++i) {
        std::array<uint32_t, 4> r;
        std::memcpy(r.data(), brand + 16 * i, 16);
        cpu.leaves[0x80000002 + i] = r;
    }
    const CCpuInfo info(cpu);
    EXPECT_EQ(info.m_Vendor, "AuthenticAMD");
    EXPECT_TRUE(info.m_IsAmd);
    EXPECT_FALSE(info.m_IsIntel);
    EXPECT_EQ(info.m_Brand.substr(0, 19), "Test Processor 9000");
    // Leaves 0 to 7 all count, although the table defines only 0, 1 and 7.
    EXPECT_EQ(info.m_StandardLeaves.size(), 8u);
    EXPECT_EQ(info.m_ExtendedLeaves.size(), 5u);

    // Highest standard leaf 0: leaf 1 and leaf 7 are not read.
    CTableCpuid bare;
    bare.SetVendor("GenuineIntel", 0);
    // Every feature bit is set, so reading leaf 1 despite the limit of 0 would be noticed.
    bare.leaves[1] = {0, 0, ~0u, ~0u};
    const CCpuInfo none(bare);
    EXPECT_EQ(none.m_Leaf1Edx, 0u);
    EXPECT_EQ(none.m_Brand, "");
    EXPECT_EQ(none.FeatureWord(), 0);
}

TEST(CpuFeatures, ThisProcessorHasSse2)
{
    int32_t words[2];
    EXPECT_TRUE(GetCpuFeatures(words) & CPU_SSE2);
    EXPECT_EQ(NativeCpuFeatures(), words[0]);
}

}  // namespace

#pragma once
// A frame in memory for the tests of the raw-frame operations, described by
// IMGDESC descriptors of any ROI.
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "imaging/CpuInfo.h"
#include "imaging/ImageOp.h"
#include "imaging/KernelLevel.h"

struct RawFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    int32_t stride = 0;
    std::vector<uint8_t> bytes;

    RawFrame(int32_t w, int32_t h, int32_t bits, int32_t padding = 0)
        : width(w), height(h), bitCount(bits), stride((w * bits / 8 + 3) / 4 * 4 + padding),
          bytes(size_t(stride) * h, 0)
    {
    }

    IMGDESC Desc(IMGRECT roi) { return IMGDESC{IMGDESC_SIZE, width, height, stride, bitCount, bytes.data(), roi}; }
    IMGDESC Desc() { return Desc(IMGRECT{0, 0, width, height}); }

    uint8_t* Row(int32_t y) { return bytes.data() + size_t(stride) * y; }
    template <class T = uint8_t>
    T& At(int32_t x, int32_t y, int32_t c = 0)
    {
        const int32_t samples = bitCount / (8 * int32_t(sizeof(T)));
        return reinterpret_cast<T*>(Row(y))[x * samples + c];
    }
    // Every sample of every row set to v.
    template <class T = uint8_t>
    void Fill(T v)
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width * bitCount / (8 * int32_t(sizeof(T))); ++x)
                reinterpret_cast<T*>(Row(y))[x] = v;
    }
    // Random bytes everywhere, padding included.
    void Randomize(std::mt19937& rng)
    {
        for (auto& b : bytes)
            b = uint8_t(rng());
    }
};

// Where two frames of the same shape first differ ("" when they do not):
// pixel column, row and byte.
inline std::string FirstDifference(const RawFrame& a, const RawFrame& b)
{
    const int32_t pixel = a.bitCount / 8;
    for (size_t i = 0; i < a.bytes.size(); ++i) {
        if (a.bytes[i] == b.bytes[i])
            continue;
        const int32_t y = int32_t(i / a.stride), offset = int32_t(i % a.stride);
        return "pixel (" + std::to_string(offset / pixel) + ", " + std::to_string(y) + ") byte " +
               std::to_string(offset % pixel) + ": " + std::to_string(a.bytes[i]) + " vs " +
               std::to_string(b.bytes[i]);
    }
    return "";
}

// A parameter block as the interface takes it.
template <class Block>
IMGPARAM* AsParam(Block& block)
{
    return reinterpret_cast<IMGPARAM*>(&block);
}

inline IMGPARAM DefaultParam()
{
    return IMGPARAM{0, IMGPARAM_DEFAULT};
}

// One call of an operation and the result it must give.
struct CallCase {
    const char* what;
    IMGDESC* dst;
    IMGDESC* src;
    IMGPARAM* param;
    IMGRESULT expected;
};

inline void ExpectResults(IMGOPFUNC operation, std::initializer_list<CallCase> cases)
{
    for (const CallCase& c : cases)
        EXPECT_EQ(operation(c.dst, c.src, c.param, nullptr, 0), c.expected) << c.what;
}

// The feature words that select each kernel of an operation on this
// processor: none (plain), SSE2 (128-bit, where the operation has such
// kernels) and, where the processor has it, AVX2 (256-bit).
inline std::vector<int32_t> KernelFeatureWords(bool with128)
{
    std::vector<int32_t> words{0};
    if (with128)
        words.push_back(CPU_SSE2);
    if (NativeCpuFeatures() & CPU_AVX2)
        words.push_back(CPU_SSE2 | CPU_AVX2);
    return words;
}

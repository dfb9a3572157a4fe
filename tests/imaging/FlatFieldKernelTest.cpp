// The vector flat-field kernel against the plain one: every span length up
// to a few vectors, references read forwards and backwards, flat and
// inverted references, with and without a sample shift.
#include "imaging/kernels/FlatFieldKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "imaging/CpuInfo.h"
#include "tests/support/SkipReason.h"

namespace {

TEST(FlatFieldKernel, VectorSpansGiveThePlainPixels)
{
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    std::mt19937 random(75);
    std::uniform_int_distribution<int32_t> any(0, 65535);
    for (int32_t shift : {0, 4})
        for (int32_t bits : {12, 16})
            for (int32_t step : {1, -1})
                for (int32_t count = 0; count <= 35; ++count) {
                    std::vector<uint16_t> dark(size_t(count) + 1), bright(dark.size()), pixels(dark.size());
                    for (size_t i = 0; i < dark.size(); ++i) {
                        dark[i] = uint16_t(any(random));
                        // Flat, inverted and ordinary references.
                        bright[i] = i % 5 == 0 ? dark[i] : uint16_t(any(random));
                        pixels[i] = uint16_t(any(random));
                    }
                    const size_t first = step > 0 ? 0 : dark.size() - 1;
                    std::vector<uint16_t> expected = pixels;
                    const double scale = double(int64_t(1) << bits);
                    FlatFieldSpan16Plain(expected.data(), &dark[first], &bright[first], count, step, shift, scale);
                    FlatFieldSpan16For(CPU_AVX2, pixels.data(), &dark[first], &bright[first], count, step, shift,
                                       scale);
                    EXPECT_EQ(pixels, expected) << shift << " " << bits << " " << step << " " << count;
                }
}

// Long spans of every kind of sample: the quotients that come within a
// rounding of a whole number are among them.
TEST(FlatFieldKernel, ManyRandomSamplesGiveThePlainPixels)
{
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    std::mt19937 random(7500);
    std::uniform_int_distribution<int32_t> any(0, 65535);
    std::uniform_int_distribution<int32_t> near(0, 40);
    constexpr size_t Count = 1 << 14;
    for (int32_t bits : {1, 10, 16})
        for (int32_t step : {1, -1}) {
            std::vector<uint16_t> dark(Count), bright(Count), pixels(Count);
            for (size_t i = 0; i < Count; ++i) {
                dark[i] = uint16_t(any(random));
                // Narrow ranges give the largest quotients.
                bright[i] = i % 3 == 0 ? uint16_t(std::min(65535, dark[i] + near(random))) : uint16_t(any(random));
                pixels[i] = uint16_t(any(random));
            }
            const size_t first = step > 0 ? 0 : Count - 1;
            const double scale = double(int64_t(1) << bits);
            std::vector<uint16_t> expected = pixels;
            FlatFieldSpan16Plain(expected.data(), &dark[first], &bright[first], int32_t(Count), step, 0, scale);
            FlatFieldSpan16For(CPU_AVX2, pixels.data(), &dark[first], &bright[first], int32_t(Count), step, 0, scale);
            EXPECT_TRUE(pixels == expected) << bits << " " << step;
        }
}

// A scale that is not a power of two is left to the plain kernel whole.
TEST(FlatFieldKernel, OtherScalesAreLeftToThePlainKernel)
{
    if (!(NativeCpuFeatures() & CPU_AVX2))
        ZM_SKIP(MachineLacks) << "AVX2";
    std::vector<uint16_t> dark(16, 100), bright(16, 200), pixels(16, 150);
    EXPECT_EQ(FlatFieldSpan16Avx2(pixels.data(), dark.data(), bright.data(), 16, 1, 0, 1000.0), 0);
    EXPECT_EQ(pixels, std::vector<uint16_t>(16, 150));
}

}  // namespace

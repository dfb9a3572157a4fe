// The vector flat-field kernel against the plain one: every span length up
// to a few vectors, references read forwards and backwards, flat and
// inverted references, with and without a sample shift.
#include "imaging/kernels/FlatFieldKernels.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/CpuInfo.h"

namespace {

TEST(FlatFieldKernel, VectorSpansGiveThePlainPixels)
{
    if (!(NativeCpuFeatures() & CPU_AVX2))
        GTEST_SKIP() << "no AVX2";
    std::mt19937 random(75);
    std::uniform_int_distribution<int32_t> any(0, 65535);
    for (int32_t shift : {0, 4})
        for (int32_t bits : {12, 16})
            for (int32_t step : {1, -1})
                for (int32_t count = 0; count <= 19; ++count) {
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

}  // namespace

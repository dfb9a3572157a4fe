// The line reversal of the short-wave-infrared camera: the fast path writes
// what the plain loop writes, for every width around its 16-byte steps, both
// sample sizes, and lines read from a wider raw line.
#include "drivers/kez/ReverseLines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(ReverseLines, FastPathEqualsThePlainLoop)
{
    for (const size_t sample : {size_t(1), size_t(2)}) {
        for (size_t width = 1; width <= 70; ++width) {
            const size_t lines = 3, stride = (width + 5) * sample;
            std::vector<uint8_t> source(stride * lines);
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = uint8_t(i * 31 + 7);
            std::vector<uint8_t> plain(width * lines * sample + 1, 0xEE), fast(plain);
            ReverseLinesPlain(plain.data(), source.data(), width, lines, stride, sample);
            ReverseLines(fast.data(), source.data(), width, lines, stride, sample);
            ASSERT_EQ(fast, plain) << sample << " " << width;
            EXPECT_EQ(fast.back(), 0xEE);
            // The plain loop itself: the first sample of line 1 lands at its end.
            EXPECT_EQ(plain[(2 * width - 1) * sample], source[stride]);
        }
    }
}

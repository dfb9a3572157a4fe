/*
 * Fills frames with a slow gradient, slight noise and short runs of extreme pixels, and applies a
 * defect rule to a frame in place. The rule lists the pixels it replaced, and SamePositions
 * compares two such lists.
 */
#include "tests/support/DefectFrames.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace zmtest {

void MakeSparseDefects(CRawImage& image, uint32_t seed)
{
    // All draws come from this one generator, so adding or removing one changes everything drawn
    // after it.
    std::mt19937 rng(seed);
    const int32_t largest = image.bitCount == 8 ? 255 : 65535;
    const int32_t scale = image.bitCount == 8 ? 1 : 16;
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x) {
            // Gives 60 to 101 in 8-bit frames and 960 to 1616 in 16-bit ones, well away from both
            // extremes.
            const int32_t v = (60 + (x + 2 * y) / 16 % 40 + int32_t(rng() % 3)) * scale;
            if (image.bitCount == 8)
                image.At(x, y) = uint8_t(v);
            else
                image.At<uint16_t>(x, y) = uint16_t(v);
        }
    // Alternates largest and 0, so length 3 in 8 bits writes 255, 0, 255; a run is cut at the
    // right edge.
    auto spike = [&](int32_t x, int32_t y, int32_t length) {
        for (int32_t i = 0; i < length && x + i < image.width; ++i) {
            const int32_t v = (i % 2 ? 0 : largest);
            if (image.bitCount == 8)
                image.At(x + i, y) = uint8_t(v);
            else
                image.At<uint16_t>(x + i, y) = uint16_t(v);
        }
    };
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t n = 0; n < 3; ++n)
            spike(int32_t(rng() % uint32_t(image.width)), y, 1 + int32_t(rng() % 4));
        for (int32_t edge : {63, 64, 65, 66, 1023, 1024, 1025, 1026})
            if (rng() % 3 == 0)
                spike(edge + int32_t(rng() % 3) - 1, y, 1 + int32_t(rng() % 3));
        // Only every seventh row gets these spikes, but the starting column is drawn in every row.
        for (int32_t x = int32_t(rng() % 37); y % 7 == 0 && x < image.width; x += 37)
            spike(x, y, 1 + int32_t(rng() % 3));
    }
}

std::vector<POINT> ApplyDefectRule(CRawImage& image, const IMGRECT& roi, int32_t d, int64_t threshold)
{
    const int32_t w = roi.right - roi.left, h = roi.bottom - roi.top;
    const bool eight = image.bitCount == 8;
    auto at = [&](int32_t x, int32_t y) -> int64_t {
        return eight ? int64_t(image.At(x + roi.left, y + roi.top))
                     : int64_t(image.At<uint16_t>(x + roi.left, y + roi.top));
    };
    std::vector<POINT> replaced;
    // A border of d pixels is left alone, as its neighbours would lie outside the region.
    for (int32_t y = d; y < h - d; ++y)
        for (int32_t x = d; x < w - d; ++x) {
            // Pixels replaced earlier, above and to the left, already count with their new values,
            // so the scan order affects the result. Neighbours 60, 62, 61 and 64 give 247 >> 2 =
            // 61; with threshold 20 a pixel of 255 becomes 61.
            const int64_t m = (at(x - d, y) + at(x + d, y) + at(x, y - d) + at(x, y + d)) >> 2;
            if (std::llabs(at(x, y) - m) < threshold)
                continue;
            // Positions are relative to the region's corner, not the image's.
            replaced.push_back(POINT{x, y});
            if (eight)
                image.At(x + roi.left, y + roi.top) = uint8_t(m);
            else
                image.At<uint16_t>(x + roi.left, y + roi.top) = uint16_t(m);
        }
    return replaced;
}

bool SamePositions(const std::vector<POINT>& a, const std::vector<POINT>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
}

}  // namespace zmtest

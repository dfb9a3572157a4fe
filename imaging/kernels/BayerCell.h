#pragma once
// The interpolation of one output position of the demosaicing, straight from
// its table. Include only from files compiled for the baseline processor.
#include <cstdint>

#include "imaging/WhiteBalance.h"

// Blue and red as weighted sums (scaled by 16), green as the cell's mean.
struct BayerSums {
    int32_t blue;
    int32_t green;
    int32_t red;
};

// s(dx, dy) gives the source sample at (x + dx, y + dy) of the reference
// pixel (x, y); the cell is the 2 x 2 block with corners (x - 1, y - 1) and
// (x, y). One line per row and column bit: blue sum, green, red sum. Each
// sum takes the cell's sample of its colour with weight 9, the samples of
// that colour two columns and two rows towards the cell centre with weight
// 3, and the diagonal one with weight 1.
template <class Sample>
BayerSums InterpolateCell(const Sample& s, int32_t rowBit, int32_t columnBit)
{
    if (rowBit == 0 && columnBit == 0)
        return {9 * s(-1, 0) + 3 * s(-1, -2) + 3 * s(1, 0) + s(1, -2), (s(-1, -1) + s(0, 0)) >> 1,
                9 * s(0, -1) + 3 * s(0, 1) + 3 * s(-2, -1) + s(-2, 1)};
    if (rowBit == 0)
        return {9 * s(0, 0) + 3 * s(-2, 0) + 3 * s(0, -2) + s(-2, -2), (s(-1, 0) + s(0, -1)) >> 1,
                9 * s(-1, -1) + 3 * s(-1, 1) + 3 * s(1, -1) + s(1, 1)};
    if (columnBit == 0)
        return {9 * s(-1, -1) + 3 * s(-1, 1) + 3 * s(1, -1) + s(1, 1), (s(-1, 0) + s(0, -1)) >> 1,
                9 * s(0, 0) + 3 * s(-2, 0) + 3 * s(0, -2) + s(-2, -2)};
    return {9 * s(0, -1) + 3 * s(0, 1) + 3 * s(-2, -1) + s(-2, 1), (s(-1, -1) + s(0, 0)) >> 1,
            9 * s(-1, 0) + 3 * s(-1, -2) + 3 * s(1, 0) + s(1, -2)};
}

// Method 0 and 16-bit sources: signed 32-bit product, shifted by 11.
inline int32_t BayerScalePlain(int32_t sum, int32_t factor, int32_t maxValue)
{
    const int32_t v = (sum * factor) >> 11;
    return v > maxValue ? maxValue : v;
}

// Methods 1 to 3: the sum divided by 16 first, then an unsigned 16-bit
// product shifted by 7.
inline int32_t BayerScaleVector(int32_t sum, int32_t factor)
{
    const uint16_t product = uint16_t(uint16_t(sum >> 4) * factor);
    const int32_t v = product >> 7;
    return v > 255 ? 255 : v;
}

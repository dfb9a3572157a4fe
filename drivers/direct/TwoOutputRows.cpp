#include "drivers/direct/TwoOutputRows.h"

#include <cstddef>

void RebuildTwoOutputRows(const uint8_t* raw, uint8_t* frame, int32_t width, int32_t height)
{
    const int32_t half = width / 2;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* in = raw + size_t(row) * size_t(width);
        uint8_t* left = frame + size_t(row) * size_t(width);
        uint8_t* right = left + width - 1;
        for (int32_t j = 0; j < half; ++j) {
            left[j] = in[2 * j];
            right[-j] = in[2 * j + 1];
        }
        if (width % 2)
            left[half] = in[width - 1];
    }
}

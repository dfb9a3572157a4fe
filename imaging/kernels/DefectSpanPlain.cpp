/*
 * Tests a span for defect pixels with one template for both sample widths. It reads d samples
 * beyond either end of the span, and an empty span gives false.
 */
#include "imaging/kernels/DefectSpanKernels.h"

namespace {

template <class T>
bool SpanReplaced(const T* above, const T* row, const T* below, int32_t d, int32_t threshold, int32_t x0, int32_t x1)
{
    int32_t any = 0;
    for (int32_t x = x0; x < x1; ++x) {
        const int32_t mean = (int32_t(row[x - d]) + row[x + d] + above[x] + below[x]) >> 2;
        const int32_t difference = int32_t(row[x]) - mean;
        // Results are collected without an early exit. Neighbours 10, 10, 10, 13 have mean 43 >> 2
        // = 10, so a sample of 20 counts at threshold 10 but not at 11.
        any |= int32_t((difference < 0 ? -difference : difference) >= threshold);
    }
    return any != 0;
}

}  // namespace

bool DefectSpanAny8Plain(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t d,
                         int32_t threshold, int32_t x0, int32_t x1)
{
    return SpanReplaced(above, row, below, d, threshold, x0, x1);
}

bool DefectSpanAny16Plain(const uint16_t* above, const uint16_t* row, const uint16_t* below, int32_t d,
                          int32_t threshold, int32_t x0, int32_t x1)
{
    return SpanReplaced(above, row, below, d, threshold, x0, x1);
}

#include "imaging/kernels/DefectSpanKernels.h"

bool DefectSpanAny8Plain(const uint8_t* above, const uint8_t* row, const uint8_t* below, int32_t d,
                         int32_t threshold, int32_t x0, int32_t x1)
{
    int16_t any = 0;
    for (int32_t x = x0; x < x1; ++x) {
        const int16_t mean = int16_t((row[x - d] + row[x + d] + above[x] + below[x]) >> 2);
        const int16_t difference = int16_t(row[x] - mean);
        any |= int16_t((difference < 0 ? -difference : difference) >= threshold);
    }
    return any != 0;
}

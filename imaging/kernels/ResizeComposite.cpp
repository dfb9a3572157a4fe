/*
 * Builds the opacity lookup tables and mixes one sample over another by alpha, truncating
 * fractions and clamping to a byte.
 */
#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/ResizeKernels.h"

namespace {

uint8_t ClampToByte(int64_t v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void BuildOpacityTables(int32_t opacity, OpacityTables* tables)
{
    // At opacity 40, value 200 gives keep 120 and put 80.
    for (int v = 0; v < 256; ++v) {
        tables->keep[v] = ClampToByte(int64_t(v) * (100 - int64_t(opacity)) / 100);
        tables->put[v] = ClampToByte(int64_t(v) * opacity / 100);
    }
}

uint8_t AlphaMix(uint8_t d, uint8_t s, uint8_t a)
{
    const double m = d * ((255 - a) / 255.0) + s * (a / 255.0);
    return ClampToByte(int64_t(m));
}

// The plain demosaicing kernels, one pixel at a time, straight from the
// interpolation table.
#include "imaging/kernels/BayerCell.h"
#include "imaging/kernels/DemosaicKernels.h"

namespace {

enum class Rounding { Plain, Vector };

// Computes each output pixel by itself from the four source rows. T is the sample type of both
// source and destination, and the rounding is fixed at compile time, so the loop carries no test
// for it.
template <class T, Rounding rounding>
void Row(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    const T* rows[4];
    for (int k = 0; k < 4; ++k)
        rows[k] = reinterpret_cast<const T*>(row.src[k]);
    T* out = reinterpret_cast<T*>(row.dst);
    // Samples per pixel, not bytes: 6 bytes of uint16_t samples give 3. With 4 samples per pixel
    // the fourth is left unwritten.
    const int32_t step = pass.dstPixel / int32_t(sizeof(T));
    for (int32_t j = first; j < end; ++j) {
        // Row y sits at index 2, so dy must stay within -2 to 1.
        auto s = [&](int32_t dx, int32_t dy) -> int32_t { return rows[dy + 2][j + dx]; };
        const BayerSums sums = InterpolateCell(s, row.rowBit, pass.colBit0 ^ (j & 1));
        T* px = out + int64_t(j) * step;
        if constexpr (rounding == Rounding::Plain) {
            px[0] = T(BayerScalePlain(sums.blue, pass.factorB, pass.maxValue));
            px[2] = T(BayerScalePlain(sums.red, pass.factorR, pass.maxValue));
        } else {
            px[0] = T(BayerScaleVector(sums.blue, pass.factorB));
            px[2] = T(BayerScaleVector(sums.red, pass.factorR));
        }
        // Green takes no gain, only the cap at maxValue.
        px[1] = T(sums.green > pass.maxValue ? pass.maxValue : sums.green);
    }
}

}  // namespace

void DemosaicRow8Plain(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    Row<uint8_t, Rounding::Plain>(pass, row, first, end);
}

// DemosaicRow8Sse2 passes runs shorter than 16 columns here, so both must round alike.
void DemosaicRow8PlainVector(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    Row<uint8_t, Rounding::Vector>(pass, row, first, end);
}

void DemosaicRow16Plain(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end)
{
    Row<uint16_t, Rounding::Plain>(pass, row, first, end);
}

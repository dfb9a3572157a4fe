#pragma once
// Row kernels of ImgDemosaic. The operation walks the interior rows and hands
// each kernel one output row; every kernel computes the same rule, and the
// kernels of the vector methods (1 to 3) round gained values as those
// methods do (identical pixels at gains of 100).
#include <cstddef>
#include <cstdint>

// What stays the same over one pass.
struct BayerPass {
    int32_t colBit0;    // column bit of output column 0
    int32_t factorB;    // gain factors, 128 = 100 %
    int32_t factorR;
    int32_t maxValue;   // largest output sample
    int32_t dstPixel;   // bytes per destination pixel
};

// One output row.
struct BayerRow {
    const uint8_t* src[4];  // source rows y - 2, y - 1, y, y + 1 at the ROI's left column
    uint8_t* dst;           // destination row at the ROI's left column
    int32_t rowBit;         // row bit of the reference row y
};

// The rows of the two colour planes the vector kernels use for a run of
// output columns that starts at column j (DemosaicAvx2.cpp explains them), as
// indices of BayerRow::src, and whether plane A is blue. Internal linkage:
// files compiled for different processors each keep their own copy.
struct BayerPlaneRows {
    int aNear, aFar, bNear, bFar;
    bool aIsBlue;
};

static inline BayerPlaneRows BayerPlanesAt(const BayerPass& pass, const BayerRow& row, int32_t j)
{
    // The reference row's colour lies at the columns where the row and
    // column bits differ; it is blue on a row with row bit 0.
    const bool referenceRowColour = ((pass.colBit0 ^ j) & 1) != row.rowBit;
    if (referenceRowColour)
        return {2, 0, 1, 3, row.rowBit == 0};
    return {1, 3, 2, 0, row.rowBit != 0};
}

// Writes output columns j of [first, end) of one row.
using BayerRowKernel = void (*)(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);

// Plain kernels: 8-bit sources with the rounding of method 0 or of the
// vector methods, 16-bit sources.
void DemosaicRow8Plain(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);
void DemosaicRow8PlainVector(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);
void DemosaicRow16Plain(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);

// Vector kernels (24-bit or 48-bit destinations): 16 pixels per step with
// 128-bit vectors, 32 (8-bit) or 16 (16-bit) with 256-bit vectors. The
// kernels of the vector methods round as those methods do; the others give
// the plain kernels' pixels.
void DemosaicRow8Sse2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);
void DemosaicRow8Avx2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);
void DemosaicRow8Avx2Plain(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);
void DemosaicRow16Avx2(const BayerPass& pass, const BayerRow& row, int32_t first, int32_t end);

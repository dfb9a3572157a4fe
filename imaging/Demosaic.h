#pragma once
// Bayer demosaicing: a raw colour frame, one sample per pixel behind a 2 x 2
// colour filter mosaic, becomes a colour image. Every output pixel stands for
// the centre of one 2 x 2 cell: blue and red are bilinear interpolations of
// the four nearest samples of their colour, multiplied by the block's gains,
// green is the mean of the cell's two green samples.
#include "imaging/BandPool.h"
#include "imaging/WhiteBalance.h"

// IMGBAYERPARAM::method for 8-bit sources.
enum : int32_t {
    DEMOSAIC_PLAIN = 0,
    DEMOSAIC_VEC128 = 1,
    DEMOSAIC_VEC128_ALT = 2,  // the same pixels as method 1
    DEMOSAIC_VEC256 = 3,
};

// Pairings: 8-bit into 24-bit (32-bit with method 0, the fourth byte kept),
// 16-bit into 48-bit or 64-bit (the fourth sample kept). dst and src must be
// different buffers.
IMGRESULT ImgDemosaic(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                      intptr_t user);

// ImgDemosaic with the kernels a given feature word allows: the 256-bit
// kernels only with AVX2 in the word, the 128-bit ones with SSE2; without
// them the plain kernels with the same rounding.
// With a pool, the interior rows run in bands on it (the same pixels).
IMGRESULT ImgDemosaicFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param,
                         CBandPool* pool = nullptr);

#pragma once
// Statistics operations: the mean level inside a level window
// (ImgWindowMean), a histogram into the caller's table (ImgHistogram) and the
// 3 x 3 gradient magnitude with its sum, count and mean inside a band
// (ImgEdgeStrength). They share IMGSTATPARAM, which is both input and output:
// the results are written into the caller's block.
#include <cstddef>
#include <cstdint>

#include "imaging/ImageOp.h"

// One set of level statistics.
struct IMGSTATSET {
    double levelSum;          // ImgWindowMean accumulator, 8- and 16-bit images
    double channelSums[3];    // accumulators of 24-bit images: blue, green, red
    int32_t sampleCount;      // samples (8/16-bit) or pixels (24-bit) counted
    int32_t meanInt;          // mean of 8- and 16-bit images, truncated
    int32_t channelMeansInt[3];
    double mean;
    double channelMeans[3];
    int32_t windowLow;   // lowest sample counted (inclusive)
    int32_t windowHigh;  // highest sample counted (inclusive); 255 also picks the 8-bit view of 16-bit samples
};
static_assert(sizeof(IMGSTATSET) == 96);

// Parameter block of type IMGPARAM_STATS.
struct IMGSTATPARAM {
    uint32_t size;  // 320
    int32_t type;   // IMGPARAM_STATS
    int32_t reserved1;
    int32_t reserved2;
    int32_t dataBits;      // significant bits of 16-bit samples
    int32_t rightAligned;  // 1: data bits in the low bits; 0: at the top of the word
    int32_t kernelX[9];    // 3 x 3 weights row by row; row 1 weighs the previous memory row
    int32_t kernelY[9];
    float bandLow;   // magnitudes strictly above are counted
    float bandHigh;  // magnitudes strictly below are counted
    float edgeSum;   // ImgEdgeStrength results
    int32_t edgeCount;
    int32_t edgeMeanInt;
    float edgeMean;
    // ImgWindowMean statistics; the fields of IMGSTATSET, in the same order.
    double levelSum;
    double channelSums[3];
    int32_t sampleCount;
    int32_t meanInt;
    int32_t channelMeansInt[3];
    double mean;
    double channelMeans[3];
    int32_t windowLow;
    int32_t windowHigh;
    IMGSTATSET secondSet;  // reserved: no operation reads or writes it
    int32_t* histogram;    // ImgHistogram's table, owned by the caller
};
static_assert(sizeof(IMGSTATPARAM) == IMGPARAM_STATS_SIZE);
static_assert(offsetof(IMGSTATPARAM, levelSum) == 120 && offsetof(IMGSTATPARAM, mean) == 176);
static_assert(offsetof(IMGSTATPARAM, secondSet) == 216 && offsetof(IMGSTATPARAM, histogram) == 312);

// Fills the defaults: 10 data bits, right-aligned, the Sobel kernels, band
// 50.0 to 256.0, sums, counts and means 0, window 0 to 255 in both sets, no
// table. reserved2, edgeSum and edgeCount keep what they held. Returns block.
IMGSTATPARAM* InitImgStatParam(IMGSTATPARAM* block);

// dst (read) 8, 16 or 24 bits. Adds the ROI's samples inside the window to
// the block's sums and count and sets the means from the totals; returns
// IMG_ERR_MODE, means untouched, when the count is still 0.
IMGRESULT ImgWindowMean(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                        intptr_t user);

// dst (read) 8, 16 or 24 bits. Adds the ROI's samples into the caller's
// table: 256 entries (8-bit), 2^dataBits (16-bit), 3 x 256 blue, green, red
// (24-bit). A missing table gives IMG_ERR_NULL; 16-bit words at or above
// 2^dataBits are not counted; dataBits outside 1..16 on a 16-bit image gives
// IMG_ERR_MODE.
IMGRESULT ImgHistogram(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                       intptr_t user);

// Evaluates an 8-bit image: dst alone, or src with dst 8 or 24 bits receiving
// the magnitudes (255 above 255, else truncated) at the interior positions.
IMGRESULT ImgEdgeStrength(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                          intptr_t user);
// ImgEdgeStrength with the kernels of a processor feature word (CpuInfo.h).
IMGRESULT ImgEdgeStrengthFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, IMGPARAM* param);

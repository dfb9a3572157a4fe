#pragma once
// The parameter block of the raw-colour operations and the one-shot white
// balance, which measures a raw Bayer frame and computes the blue and red
// gains that make its mean colour grey.
#include <cstdint>

#include "imaging/ImageOp.h"

// Block of type IMGPARAM_BAYER, read by ImgWhiteBalance and ImgDemosaic.
// Gains are percentages (100 leaves a channel unchanged). The defaults are
// those of the block used for IMGPARAM_DEFAULT.
struct IMGBAYERPARAM {
    uint32_t size = IMGPARAM_BAYER_SIZE;
    int32_t type = IMGPARAM_BAYER;
    int32_t flipVertical = 0;  // read the raw ROI from its last row to its first
    int32_t gainB = 100;
    int32_t gainG = 100;
    int32_t gainR = 100;
    int32_t phase = 0;  // colour layout, BAYER_PHASE_*
    int32_t reserved1 = 0;
    int32_t gainMin = 0;    // lowest gain the white balance stores
    int32_t gainMax = 600;  // highest gain the white balance stores
    int32_t method = 0;     // demosaicing of 8-bit sources, DEMOSAIC_*
    int32_t fillBorder = 0;
    int32_t dataBits = IMGDATABITS_DEFAULT;  // of 16-bit sources
    void* reserved2 = nullptr;
    int32_t reserved3 = 0;
};
static_assert(sizeof(IMGBAYERPARAM) == IMGPARAM_BAYER_SIZE);

// The colour layout: bit 0 of the phase is the row bit, bit 1 the column
// bit. A sample whose row bit (bit 0 xor the row's parity) equals its column
// bit (bit 1 xor the column's parity) is green; row bit 0 with column bit 1
// is blue, row bit 1 with column bit 0 red. The names give the first row of
// a cell whose first row and column have parity 0.
enum : int32_t {
    BAYER_PHASE_GB = 0,  // G B / R G
    BAYER_PHASE_RG = 1,  // R G / G B
    BAYER_PHASE_BG = 2,  // B G / G R
    BAYER_PHASE_GR = 3,  // G R / B G
};

enum class BayerColour { Green, Blue, Red };

// The colour of a sample from its row and column bits.
inline BayerColour BayerColourOf(int32_t rowBit, int32_t columnBit)
{
    if (rowBit == columnBit)
        return BayerColour::Green;
    return rowBit == 0 ? BayerColour::Blue : BayerColour::Red;
}

// Measures the 8-bit raw frame dst over its ROI and writes gainB, gainG and
// gainR into the block (and nothing else), limited to gainMin and gainMax.
// 16-bit frames give IMG_ERR_NOTIMPL. src is not read.
IMGRESULT ImgWhiteBalance(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                          intptr_t user);

#pragma once
// Orientation and bit-depth operations between in-memory camera data (16-bit
// samples holding N data bits, right-aligned; B,G,R order) and image files
// (full-range samples; R,G,B order; top-down rows). All share the block
// IMGFORMATPARAM and follow the common check order.
#include "imaging/ImageOp.h"

struct IMGFORMATPARAM {
    IMGPARAM header;       // size >= 24, type IMGPARAM_FORMAT
    int32_t reserved;      // read by no operation; 0
    int32_t dataBits;      // N: 10, 12, 13, 14 or 16
    int32_t rightAligned;  // 16-bit images only: non-zero = N-bit values in the low bits
    int32_t orientation;   // EXIF orientation; ImgApplyOrientation only
};
static_assert(sizeof(IMGFORMATPARAM) == IMGPARAM_FORMAT_SIZE);

// True for the N whose samples are shifted between N bits and 16 bits: 10,
// 12, 13 and 14.
bool ImgIsShiftedDataBits(int32_t dataBits);

// Fills a block with the defaults {24, 10, 0, 10, 1, 0} and returns it.
IMGFORMATPARAM* InitImgFormatParam(IMGFORMATPARAM* block);
// A block of the conversions that the file readers and writers use.
IMGFORMATPARAM MakeImgFormatParam(int32_t dataBits, int32_t rightAligned, int32_t orientation = 0);

// Turns or mirrors src into dst by an EXIF orientation 2 to 8.
IMGRESULT ImgApplyOrientation(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                              intptr_t user);
// Full-range 16-bit samples down to N data bits; in place without src.
IMGRESULT ImgShiftToDataBits(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                             intptr_t user);
// The same with red and blue exchanged; in place without src.
IMGRESULT ImgShiftToDataBitsSwapRB(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                                   intptr_t user);
// 16 to 8 bits; 32, 48 and 64 to 24 bits.
IMGRESULT ImgReduceDepth(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                         intptr_t user);
// N data bits up to the full 16-bit range.
IMGRESULT ImgShiftFromDataBits(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                               intptr_t user);
// The same, red and blue exchanged and the row order reversed.
IMGRESULT ImgShiftFromDataBitsSwapRBFlip(IMGDESC* dst, IMGDESC* src, IMGPARAM* param,
                                         void* reserved, intptr_t user);

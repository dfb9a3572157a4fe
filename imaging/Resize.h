#pragma once
// Resizing: ImgResize resamples the source's region into the destination's
// region by one of five modes; ImgReduceHalf halves an 8- or 16-bit image by
// averaging 2 x 2 blocks.
//
// Unlike the other operations these two take their regions in picture rows
// (row 0 is the top row of the picture) and turn them into memory rows of the
// bottom-up images themselves, in the caller's descriptors: after a call that
// got past the block checks the caller finds top = height - old bottom and
// bottom = height - old top. The descriptors must therefore be writable.
#include <cstdint>

#include "imaging/ImageOp.h"

class CBandPool;

struct IMGRESIZEPARAM {
    uint32_t size;         // 28
    int32_t type;          // IMGPARAM_RESIZE
    int32_t flipVertical;  // non-zero: the source region is read from its last memory row up
    int32_t mode;          // IMGRESIZEMODE
    int32_t opacity;       // percent with which a 32-bit source is laid over the destination
    int32_t dataBits;      // significant bits of 16-bit source samples: 10, 12, 13, 14 or 16
    int32_t rightAligned;  // 16-bit sources: 1 data bits right-aligned, 0 at the top of the word
};
static_assert(sizeof(IMGRESIZEPARAM) == IMGPARAM_RESIZE_SIZE);

enum IMGRESIZEMODE : int32_t {
    IMGRESIZE_NEAREST = 0,
    IMGRESIZE_AREA = 1,
    IMGRESIZE_NEAREST_UNCHECKED = 2,
    IMGRESIZE_BILINEAR = 3,
    IMGRESIZE_BICUBIC = 4,
};

// The defaults that an IMGPARAM_DEFAULT block stands for.
void InitResizeParam(IMGRESIZEPARAM* param);

// Converts a region given in picture rows of an image `height` rows high into
// memory rows, or back (the conversion is its own inverse).
IMGRECT ResizeFlipRoiRows(const IMGRECT& roi, int32_t height);

IMGRESULT ImgResize(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved, intptr_t user);
IMGRESULT ImgReduceHalf(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void* reserved,
                        intptr_t user);

// The two with the kernels of a processor feature word (CpuInfo.h); the
// regions of both descriptors are converted in place as above. With a pool
// the nearest modes (0 and 2) write the destination's rows in bands on it
// (the same pixels).
IMGRESULT ImgResizeFor(int32_t cpuFeatures, IMGDESC* dst, IMGDESC* src, const IMGPARAM* param,
                       CBandPool* pool = nullptr);
IMGRESULT ImgReduceHalfFor(int32_t cpuFeatures, IMGDESC* dst, IMGDESC* src, const IMGPARAM* param);

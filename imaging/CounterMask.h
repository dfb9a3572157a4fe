#pragma once
// Mask procedures of the automatic counter. Each is a BLITPROC called through
// CDibImage::ApplyBlitProc on the mark image (destination, 32 bits per pixel)
// with the frame as source, the whole frame at point (0, 0), user1 the
// address of a pointer to the procedure's parameter record and user2 0. They
// write one mark per pixel of the block: the marks of a block row follow one
// another and block rows lie (block width) marks apart, starting at mark
// x + (block width) x row; the destination's bytes per pixel and stride are
// not read. Each returns 1, or 0 without a parameter record.
#include <cstdint>

#include "imaging/PixelProc.h"

inline constexpr uint32_t MARK_HIT = 0x77777777;   // selected by the mask
inline constexpr uint32_t MARK_MISS = 0x88888888;  // not selected

struct MARKCONTRASTPARAM {
    int32_t distance;
    int32_t threshold;
};
static_assert(sizeof(MARKCONTRASTPARAM) == 8);

struct MARKCOLORPARAM {
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t limit;
};
static_assert(sizeof(MARKCOLORPARAM) == 16);

struct MARKBANDPARAM {
    int32_t level;
    int32_t tolerance;
};
static_assert(sizeof(MARKBANDPARAM) == 8);

// Level method: a pixel is selected when the integer mean of its diagonal
// neighbours at distance d, minus its own value, exceeds the threshold. A
// neighbour counts only where it lies inside the block and not in its first
// row or first column; a pixel with no such neighbour is not selected. The
// value is the grey level (8-bit) or the blue byte (24-bit).
intptr_t MarkContrast8Proc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                      uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t user1, intptr_t user2);
intptr_t MarkContrast24Proc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                       uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t user1, intptr_t user2);

// Colour method, 8-bit frames: selected when |v - level| < tolerance.
intptr_t MarkGrayBandProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                     uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t user1, intptr_t user2);

// Colour method, 24-bit frames (blue, green, red bytes): selected when
// limit > ColorDistance(pixel, reference).
intptr_t MarkColorDistanceProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                          uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t user1, intptr_t user2);

// Distance between two colours in a chroma plane whose red, green and blue
// axes lie 120 degrees apart, with the luminance difference counted half.
double ColorDistance(int red, int green, int blue, int refRed, int refGreen, int refBlue);

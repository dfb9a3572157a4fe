#pragma once
// The two shapes of pixel procedures that CDibImage calls with raw pixel
// pointers (CDibImage::ApplyBlitProc and CDibImage::ApplyStretchProc). The
// image whose bridge was called is always the destination. Pixel addresses are
// pointer + row * stride + column * bytes per pixel, rows counted in memory
// order (row 0 is the bottom row of the picture). user1 and user2 are handed
// through untouched.
#include "platform/WinTypes.h"

#include <cstdint>

// One block of (srcRect right - left) columns by (bottom - top) rows, read from
// the source at the rectangle's left and top and written to the destination
// at (dstX, dstRow). The bridge has clipped the block to both images and
// converted it to memory rows.
using BLITPROC = intptr_t (*)(uint8_t* dstBits, const uint8_t* srcBits, RECT* srcRect, int dstX, int dstRow,
                              uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                              intptr_t user1, intptr_t user2);

// A source rectangle mapped onto a destination rectangle of another size. The
// rectangles are the caller's (or the whole images), used as memory rows
// without conversion.
using STRETCHPROC = intptr_t (*)(uint8_t* dstBits, const uint8_t* srcBits, RECT* dstRect, RECT* srcRect,
                                 SIZE dstSize, SIZE srcSize, uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel,
                                 int dstStride, int srcStride, intptr_t user1, intptr_t user2);

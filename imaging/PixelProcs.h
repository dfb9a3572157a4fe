#pragma once
// General pixel procedures, called through CDibImage::ApplyBlitProc
// (BLITPROC) or CDibImage::ApplyStretchProc (STRETCHPROC). Rows are memory
// rows; a pixel lies at pointer + row x stride + column x bytes per pixel.
// They take no parameter record: user1 and user2 are not read.
#include "imaging/PixelProc.h"

// Counts the pixels of the block, from destination (x, row), whose first byte
// is 0; the source is not read. The polygon area measurement counts the
// black pixels of its filled polygon with it.
intptr_t CountZeroPixelsProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                        uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t user1, intptr_t user2);

// Nearest-neighbour rescale of the source rectangle onto the destination
// rectangle, 24-bit to 24-bit. Returns 1.
intptr_t ResizeNearest24Proc(uint8_t* dst, const uint8_t* src, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                        uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                        intptr_t user1, intptr_t user2);

// The same from 8-bit grey: the grey level goes into all three bytes of the
// destination pixel. Returns 1. (Elsewhere this procedure is also called
// ResizeNearest16Proc.)
intptr_t ResizeNearest8To24Proc(uint8_t* dst, const uint8_t* src, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                           uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                           intptr_t user1, intptr_t user2);

// Area-average rescale of the source rectangle onto the destination
// rectangle, into 24 bits. Destination column j covers the source columns
// from floor(j x sw / dw) to floor((j + 1) x sw / dw) of the rectangle (at
// least the first of them), rows alike, and takes the rounded mean of every
// pixel it covers: each source pixel counts, so that a line one pixel thin
// stays as a lighter or darker line. 8-bit sources give their grey level in
// all three bytes, 24- and 32-bit sources their first three bytes. Returns
// 1, or 0 for another source depth.
intptr_t ResizeAverageTo24Proc(uint8_t* dst, const uint8_t* src, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                               uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                               intptr_t user1, intptr_t user2);

// 16-bit samples holding 10 data bits to 8-bit grey in the first three bytes
// of each destination pixel: (s >> 2) & 255, so wider samples wrap. Returns 1.
intptr_t Gray10ToRgbProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                    uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t user1, intptr_t user2);

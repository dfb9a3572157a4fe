#include "imaging/PixelProcs.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

template <class Byte>
inline Byte* PixelAt(Byte* base, int row, int column, int stride, int bytesPerPixel)
{
    return base + intptr_t(row) * stride + intptr_t(column) * bytesPerPixel;
}

// The stretch mapping: destination column j and row i take source column
// trunc(j x fx) and row trunc(i x fy), fx and fy in single precision and the
// products formed per pixel, limited to the source image. Destination pixels
// outside the destination image are not written and source positions outside
// the source image are not read; callers pass rectangles inside their images.
template <class Put>
void StretchNearest(uint8_t* dst, const uint8_t* src, const RECT& d, const RECT& s, SIZE dstSize, SIZE srcSize,
                    uint16_t dstBytes, uint16_t srcBytes, int dstStride, int srcStride, Put put)
{
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    if (dw <= 0 || dh <= 0 || srcSize.cx <= 0 || srcSize.cy <= 0)
        return;
    const float fx = float(s.right - s.left) / float(dw);
    const float fy = float(s.bottom - s.top) / float(dh);
    auto limit = [](int v, int count) { return v < 0 ? 0 : v >= count ? count - 1 : v; };
    for (int i = 0; i < dh; ++i) {
        const int dy = d.top + i;
        const int sy = limit(s.top + limit(int(fy * float(i)), srcSize.cy), srcSize.cy);
        if (dy < 0 || dy >= dstSize.cy)
            continue;
        for (int j = 0; j < dw; ++j) {
            const int dx = d.left + j;
            if (dx < 0 || dx >= dstSize.cx)
                continue;
            const int sx = limit(s.left + limit(int(fx * float(j)), srcSize.cx), srcSize.cx);
            put(PixelAt(dst, dy, dx, dstStride, dstBytes), PixelAt(src, sy, sx, srcStride, srcBytes));
        }
    }
}

// The source columns (or rows) that destination column j of n covers when
// the source span [first, first + length) is spread over n: at least one,
// kept inside [0, limit).
struct COVER {
    int begin, end;
};

COVER CoverOf(int j, int n, int first, int length, int limit)
{
    int begin = first + int(int64_t(j) * length / n);
    int end = first + int(int64_t(j + 1) * length / n);
    end = std::max(end, begin + 1);
    begin = std::clamp(begin, 0, limit);
    end = std::clamp(end, begin, limit);
    return {begin, end};
}

// Adds the first three bytes (or the grey level three times) of the pixels
// of one source row from column begin to end into sums, three per column.
void AddRow(const uint8_t* row, int begin, int end, int bytes, uint64_t* sums)
{
    const uint8_t* s = row + intptr_t(begin) * bytes;
    uint64_t* sum = sums + 3 * intptr_t(begin);
    if (bytes == 1) {
        for (int x = begin; x < end; ++x, ++s, sum += 3)
            sum[0] += s[0];
        return;
    }
    for (int x = begin; x < end; ++x, s += bytes, sum += 3) {
        sum[0] += s[0];
        sum[1] += s[1];
        sum[2] += s[2];
    }
}

}  // namespace

intptr_t CountZeroPixelsProc(uint8_t* dst, const uint8_t* /*src*/, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                        uint16_t /*srcBytesPerPixel*/, int dstStride, int /*srcStride*/, intptr_t /*user1*/,
                        intptr_t /*user2*/)
{
    const int width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
    int count = 0;
    for (int r = 0; r < height; ++r) {
        const uint8_t* p = PixelAt(dst, row + r, x, dstStride, dstBytesPerPixel);
        for (int c = 0; c < width; ++c, p += dstBytesPerPixel)
            count += *p == 0;
    }
    return count;
}

intptr_t ResizeNearest24Proc(uint8_t* dst, const uint8_t* src, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                        uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                        intptr_t /*user1*/, intptr_t /*user2*/)
{
    StretchNearest(dst, src, *dstRect, *srcRect, dstSize, srcSize, dstBytesPerPixel, srcBytesPerPixel, dstStride,
                   srcStride, [](uint8_t* d, const uint8_t* s) { std::memcpy(d, s, 3); });
    return 1;
}

intptr_t ResizeNearest8To24Proc(uint8_t* dst, const uint8_t* src, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                           uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                           intptr_t /*user1*/, intptr_t /*user2*/)
{
    StretchNearest(dst, src, *dstRect, *srcRect, dstSize, srcSize, dstBytesPerPixel, srcBytesPerPixel, dstStride,
                   srcStride, [](uint8_t* d, const uint8_t* s) { d[0] = d[1] = d[2] = s[0]; });
    return 1;
}

intptr_t Gray10ToRgbProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t dstBytesPerPixel,
                    uint16_t srcBytesPerPixel, int dstStride, int srcStride, intptr_t /*user1*/, intptr_t /*user2*/)
{
    const int width = srcRect->right - srcRect->left, height = srcRect->bottom - srcRect->top;
    for (int r = 0; r < height; ++r) {
        uint8_t* d = PixelAt(dst, row + r, x, dstStride, dstBytesPerPixel);
        const uint8_t* s = PixelAt(src, srcRect->top + r, srcRect->left, srcStride, srcBytesPerPixel);
        for (int c = 0; c < width; ++c, d += dstBytesPerPixel, s += srcBytesPerPixel) {
            const uint8_t g = uint8_t(((s[0] | s[1] << 8) >> 2) & 255);
            d[0] = d[1] = d[2] = g;
        }
    }
    return 1;
}

intptr_t ResizeAverageTo24Proc(uint8_t* dst, const uint8_t* src, RECT* dstRect, RECT* srcRect, SIZE dstSize, SIZE srcSize,
                               uint16_t dstBytesPerPixel, uint16_t srcBytesPerPixel, int dstStride, int srcStride,
                               intptr_t /*user1*/, intptr_t /*user2*/)
{
    if (srcBytesPerPixel != 1 && srcBytesPerPixel != 3 && srcBytesPerPixel != 4)
        return 0;
    const RECT& d = *dstRect;
    const RECT& s = *srcRect;
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || srcSize.cx <= 0 || srcSize.cy <= 0)
        return 1;
    // The column sums of the rows one destination row covers; a grey source
    // sums into the first of each three.
    std::vector<uint64_t> sums(3 * size_t(srcSize.cx));
    const COVER span = CoverOf(0, 1, s.left, sw, srcSize.cx);
    for (int i = 0; i < dh; ++i) {
        const int dy = d.top + i;
        if (dy < 0 || dy >= dstSize.cy)
            continue;
        const COVER rows = CoverOf(i, dh, s.top, sh, srcSize.cy);
        std::fill(sums.begin() + 3 * span.begin, sums.begin() + 3 * span.end, 0);
        for (int y = rows.begin; y < rows.end; ++y)
            AddRow(src + intptr_t(y) * srcStride, span.begin, span.end, srcBytesPerPixel, sums.data());
        for (int j = 0; j < dw; ++j) {
            const int dx = d.left + j;
            if (dx < 0 || dx >= dstSize.cx)
                continue;
            const COVER columns = CoverOf(j, dw, s.left, sw, srcSize.cx);
            const uint64_t count = uint64_t(columns.end - columns.begin) * uint64_t(rows.end - rows.begin);
            if (count == 0)
                continue;
            uint64_t total[3] = {};
            for (int x = columns.begin; x < columns.end; ++x)
                for (int c = 0; c < 3; ++c)
                    total[c] += sums[3 * size_t(x) + size_t(c)];
            uint8_t* out = PixelAt(dst, dy, dx, dstStride, dstBytesPerPixel);
            for (int c = 0; c < 3; ++c)
                out[c] = uint8_t((total[srcBytesPerPixel == 1 ? 0 : c] + count / 2) / count);
        }
    }
    return 1;
}

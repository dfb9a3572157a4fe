#include "imaging/CounterMask.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

// The parameter record behind user1, which holds the address of a pointer
// to it; null when either is missing.
template <class Record>
const Record* RecordOf(intptr_t user1)
{
    const auto* holder = reinterpret_cast<const Record* const*>(user1);
    return holder ? *holder : nullptr;
}

// One block: rows and columns, where its source pixels and its marks lie.
struct MarkBlock {
    int rows, columns;
    const uint8_t* src;  // first source pixel of the block
    int srcStride;
    int srcBytes;
    uint32_t* marks;  // first mark of the block

    const uint8_t* Source(int r, int c) const { return src + intptr_t(r) * srcStride + intptr_t(c) * srcBytes; }
    uint32_t* MarkRow(int r) const { return marks + intptr_t(r) * columns; }
};

MarkBlock BlockOf(uint8_t* dst, const uint8_t* src, const RECT& rect, int x, int row, uint16_t srcBytes,
                  int srcStride)
{
    MarkBlock b;
    b.rows = rect.bottom - rect.top;
    b.columns = rect.right - rect.left;
    b.srcStride = srcStride;
    b.srcBytes = srcBytes;
    b.src = src + intptr_t(rect.top) * srcStride + intptr_t(rect.left) * srcBytes;
    b.marks = reinterpret_cast<uint32_t*>(dst) + (intptr_t(x) + intptr_t(b.columns) * row);
    return b;
}

// Marks every pixel of the block by select(pixel pointer).
template <class Select>
void MarkEach(const MarkBlock& b, Select select)
{
    for (int r = 0; r < b.rows; ++r) {
        uint32_t* m = b.MarkRow(r);
        const uint8_t* s = b.Source(r, 0);
        for (int c = 0; c < b.columns; ++c, s += b.srcBytes)
            m[c] = select(s) ? MARK_HIT : MARK_MISS;
    }
}

inline bool Inside(int64_t v, int64_t n) { return v >= 0 && v < n; }

// The level method for one block; the value of a pixel is its first byte.
// The neighbour conditions are the level method's own (r > d, r < R - d, c > d,
// c < C - d); the bounds test beside each only matters for a negative
// distance, which would otherwise reach outside the block.
void MarkContrast(const MarkBlock& b, const MARKCONTRASTPARAM& p)
{
    const int64_t d = p.distance, R = b.rows, C = b.columns;
    for (int64_t r = 0; r < R; ++r) {
        const uint8_t* up = r > d && Inside(r - d, R) ? b.Source(int(r - d), 0) : nullptr;
        const uint8_t* down = r < R - d && Inside(r + d, R) ? b.Source(int(r + d), 0) : nullptr;
        const uint8_t* self = b.Source(int(r), 0);
        uint32_t* m = b.MarkRow(int(r));
        for (int64_t c = 0; c < C; ++c) {
            const bool left = c > d && Inside(c - d, C), right = c < C - d && Inside(c + d, C);
            unsigned sum = 0, count = 0;
            for (const uint8_t* line : {up, down}) {
                if (!line)
                    continue;
                if (left)
                    sum += line[(c - d) * b.srcBytes], ++count;
                if (right)
                    sum += line[(c + d) * b.srcBytes], ++count;
            }
            // Without a neighbour there is no mean: the pixel is not selected.
            const int v = self[c * b.srcBytes];
            m[c] = count && int(sum / count) - v > p.threshold ? MARK_HIT : MARK_MISS;
        }
    }
}

intptr_t MarkContrastProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t srcBytes, int srcStride,
                     intptr_t user1)
{
    const MARKCONTRASTPARAM* p = RecordOf<MARKCONTRASTPARAM>(user1);
    if (!p)
        return 0;
    MarkContrast(BlockOf(dst, src, *srcRect, x, row, srcBytes, srcStride), *p);
    return 1;
}

}  // namespace

intptr_t MarkContrast8Proc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t /*dstBytesPerPixel*/,
                      uint16_t srcBytesPerPixel, int /*dstStride*/, int srcStride, intptr_t user1, intptr_t /*user2*/)
{
    return MarkContrastProc(dst, src, srcRect, x, row, srcBytesPerPixel, srcStride, user1);
}

intptr_t MarkContrast24Proc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t /*dstBytesPerPixel*/,
                       uint16_t srcBytesPerPixel, int /*dstStride*/, int srcStride, intptr_t user1,
                       intptr_t /*user2*/)
{
    return MarkContrastProc(dst, src, srcRect, x, row, srcBytesPerPixel, srcStride, user1);
}

intptr_t MarkGrayBandProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t /*dstBytesPerPixel*/,
                     uint16_t srcBytesPerPixel, int /*dstStride*/, int srcStride, intptr_t user1, intptr_t /*user2*/)
{
    const MARKBANDPARAM* p = RecordOf<MARKBANDPARAM>(user1);
    if (!p)
        return 0;
    const int64_t level = p->level, tolerance = p->tolerance;
    MarkEach(BlockOf(dst, src, *srcRect, x, row, srcBytesPerPixel, srcStride),
             [&](const uint8_t* s) { return std::llabs(int64_t(s[0]) - level) < tolerance; });
    return 1;
}

intptr_t MarkColorDistanceProc(uint8_t* dst, const uint8_t* src, RECT* srcRect, int x, int row, uint16_t /*dstBytesPerPixel*/,
                          uint16_t srcBytesPerPixel, int /*dstStride*/, int srcStride, intptr_t user1,
                          intptr_t /*user2*/)
{
    const MARKCOLORPARAM* p = RecordOf<MARKCOLORPARAM>(user1);
    if (!p)
        return 0;
    MarkEach(BlockOf(dst, src, *srcRect, x, row, srcBytesPerPixel, srcStride), [&](const uint8_t* s) {
        return p->limit > ColorDistance(s[2], s[1], s[0], p->red, p->green, p->blue);
    });
    return 1;
}

double ColorDistance(int red, int green, int blue, int refRed, int refGreen, int refBlue)
{
    const double dR = refRed - red, dG = refGreen - green, dB = refBlue - blue;
    const double h = 0.573576 * dR + 0.422618 * dG - 0.996126 * dB;
    const double l = 0.819152 * dR - 0.906307 * dG + 0.087139 * dB;
    const double y = 0.3 * dR + 0.59 * dG + 0.11 * dB;
    return std::sqrt(h * h + l * l + (0.5 * y) * (0.5 * y));
}

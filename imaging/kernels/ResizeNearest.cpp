// Nearest-neighbour resizing: destination column j and row i take source
// column trunc(j x sx) and row trunc(i x sy) of the source region. Without the
// flip every position is tested against both images and pixels outside are
// skipped; with the flip the source positions are clamped into the region and
// every destination pixel of the region is written.
#include <algorithm>
#include <cstring>

#include "imaging/kernels/ByteGather.h"
#include "imaging/kernels/ResizeKernels.h"

namespace {

// Columns are mapped in chunks so that the table lives on the stack.
constexpr int kResizeNearestChunk = 1024;

inline uint32_t Load4(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store4(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

inline void Store3(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
}

// One destination row: n pixels written one after the other from the source
// row at the byte offsets given. Prepare is called once for each chunk of
// columns before its rows. A 24-bit pixel is written with four bytes while
// its right neighbour is still to come, the last one with three.
struct RowPlain {
    void Prepare(const intptr_t*, int) {}
};

struct RowCopy8 {
    intptr_t rowBytes;
    bool vector;
    ByteGather8 groups[(kResizeNearestChunk + 7) / 8];
    void Prepare(const intptr_t* off, int n)
    {
        if (vector)
            BuildByteGather(off, n, rowBytes, groups);
    }
    void operator()(uint8_t* d, const uint8_t* s, const intptr_t* off, int n) const
    {
        if (vector)
            GatherBytesAvx2(s, groups, off, n, d);
        else
            GatherBytesPlain(s, off, n, d);
    }
};

struct RowCopy24 : RowPlain {
    intptr_t lastSourcePixel;  // byte offset of the source row's last pixel
    void operator()(uint8_t* d, const uint8_t* s, const intptr_t* off, int n) const
    {
        int k = 0;
        for (; k < n - 1; ++k, d += 3) {
            const uint8_t* p = s + off[k];
            Store4(d, off[k] < lastSourcePixel ? Load4(p) : uint32_t(p[0] | p[1] << 8 | p[2] << 16));
        }
        const uint8_t* p = s + off[k];
        Store3(d, uint32_t(p[0] | p[1] << 8 | p[2] << 16));
    }
};

template <class Grey>
void WriteGreyRow(uint8_t* d, int n, Grey grey)
{
    int k = 0;
    for (; k < n - 1; ++k, d += 3)
        Store4(d, grey(k) * 0x010101u);
    Store3(d, grey(k) * 0x010101u);
}

struct RowGray8To24 : RowPlain {
    void operator()(uint8_t* d, const uint8_t* s, const intptr_t* off, int n) const
    {
        WriteGreyRow(d, n, [&](int k) { return uint32_t(s[off[k]]); });
    }
};

struct RowWord16To24 : RowPlain {
    int shift;
    void operator()(uint8_t* d, const uint8_t* s, const intptr_t* off, int n) const
    {
        WriteGreyRow(d, n, [&](int k) {
            const uint8_t* p = s + off[k];
            return (uint32_t(p[0] | p[1] << 8) >> shift) & 255u;
        });
    }
};

// 32-bit sources over the destination; alpha 0 leaves the destination
// pixel. With the opacity tables (no flip) each channel is laid over by them,
// without (the flipped routine) it is mixed by alpha alone.
struct RowComposite32 : RowPlain {
    const OpacityTables* tables;
    void operator()(uint8_t* d, const uint8_t* s, const intptr_t* off, int n) const
    {
        for (int k = 0; k < n; ++k, d += 3) {
            const uint8_t* p = s + off[k];
            if (p[3] == 0)
                continue;
            for (int c = 0; c < 3; ++c)
                d[c] = tables ? OpacityOver(*tables, d[c], p[c], p[3])
                              : p[3] == 255 ? p[c] : AlphaMix(d[c], p[c], p[3]);
        }
    }
};

int64_t Clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// The destination columns [jBegin, jEnd) and rows [iBegin, iEnd) of the
// region that can be written at all.
struct NearestSpan {
    int64_t jBegin, jEnd, iBegin, iEnd;
};

NearestSpan WritableSpan(const ResizeJob& job)
{
    if (job.flip)
        return {0, job.wd, 0, job.hd};
    const IMGDESC& d = *job.dst;
    return {std::max<int64_t>(0, -int64_t(d.roi.left)), std::min<int64_t>(job.wd, int64_t(d.width) - d.roi.left),
            std::max<int64_t>(0, -int64_t(d.roi.top)), std::min<int64_t>(job.hd, int64_t(d.height) - d.roi.top)};
}

// Source memory row of destination row i, or -1 when it is to be skipped.
int64_t NearestSourceRow(const ResizeJob& job, int64_t i)
{
    const int64_t r = ResizeMapFloat(i, job.sy);
    if (job.flip)
        return ResizeSourceRow(job, Clamp64(r, 0, job.hs - 1));
    const int64_t y = job.src->roi.top + r;
    return y >= 0 && y < job.src->height ? y : -1;
}

// Source column of destination column j, or -1 when it is to be skipped.
int64_t NearestSourceColumn(const ResizeJob& job, int64_t j)
{
    const int64_t c = ResizeMapFloat(j, job.sx);
    if (job.flip)
        return job.src->roi.left + Clamp64(c, 0, job.ws - 1);
    const int64_t x = job.src->roi.left + c;
    return x >= 0 && x < job.src->width ? x : -1;
}

// Rows of a band at least: a band maps its columns once for each chunk.
constexpr int32_t kNearestBandRows = 32;

template <class Row>
void NearestRows(const ResizeJob& job, const Row& rowKind)
{
    const IMGDESC& d = *job.dst;
    const IMGDESC& s = *job.src;
    const int dstBytes = ImgBytesPerPixel(d.bitCount);
    const int srcBytes = ImgBytesPerPixel(s.bitCount);
    const NearestSpan span = WritableSpan(job);
    if (span.iEnd <= span.iBegin)
        return;
    // Each band writes its own rows, with a row writer of its own (Prepare
    // changes it).
    RunBands(job.pool, int32_t(span.iEnd - span.iBegin), kNearestBandRows, [&](int32_t from, int32_t to) {
        Row row = rowKind;
        intptr_t off[kResizeNearestChunk];
        for (int64_t j0 = span.jBegin; j0 < span.jEnd; j0 += kResizeNearestChunk) {
            const int n = int(std::min<int64_t>(kResizeNearestChunk, span.jEnd - j0));
            // The mapping is monotonic, so the columns inside the source form
            // one run [first, last].
            int first = n, last = -1;
            for (int k = 0; k < n; ++k) {
                const int64_t x = NearestSourceColumn(job, j0 + k);
                if (x < 0)
                    continue;
                off[k] = intptr_t(x) * srcBytes;
                first = std::min(first, k);
                last = k;
            }
            if (last < 0)
                continue;
            row.Prepare(off + first, last - first + 1);
            const intptr_t dstOffset = intptr_t(d.roi.left + j0 + first) * dstBytes;
            for (int64_t i = span.iBegin + from; i < span.iBegin + to; ++i) {
                const int64_t y = NearestSourceRow(job, i);
                if (y < 0)
                    continue;
                row(ImgRow(d, int32_t(d.roi.top + i)) + dstOffset, ImgRow(s, int32_t(y)), off + first,
                    last - first + 1);
            }
        }
    });
}

}  // namespace

void ResizeNearest(const ResizeJob& job)
{
    const IMGRESIZEPARAM& p = *job.param;
    const int32_t srcBits = job.src->bitCount;
    if (job.dst->bitCount == 8)
        return NearestRows(job, RowCopy8{job.src->width, job.avx2, {}});
    switch (srcBits) {
    case 8: return NearestRows(job, RowGray8To24{});
    case 16: return NearestRows(job, RowWord16To24{{}, p.rightAligned && p.dataBits != 16 ? p.dataBits - 8 : 8});
    case 24: return NearestRows(job, RowCopy24{{}, intptr_t(job.src->width - 1) * 3});
    case 32: {
        OpacityTables tables;
        BuildOpacityTables(p.opacity, &tables);
        return NearestRows(job, RowComposite32{{}, job.flip ? nullptr : &tables});
    }
    }
}

#pragma once
// The pixel routines behind ImgResize and ImgReduceHalf. Resize.cpp checks the
// call, converts the regions to memory rows, chooses a routine and hands it
// one ResizeJob; the routines themselves cannot fail.
#include <cstdint>

#include "imaging/BandPool.h"
#include "imaging/ImageOp.h"
#include "imaging/Resize.h"

struct ResizeJob {
    const IMGDESC* dst;  // regions already in memory rows
    const IMGDESC* src;
    int64_t wd, hd;  // destination region: columns, rows
    int64_t ws, hs;  // source region
    float sx, sy;    // ws / wd and hs / hd in single precision
    bool flip;       // source rows read from the region's last memory row up
    const IMGRESIZEPARAM* param;
    // The vector kernels the routines may use, chosen by Resize.cpp from the
    // processor feature word: AVX2, and AVX-512 with byte permutes.
    bool avx2;
    bool avx512;
    // The nearest routine writes its destination rows in bands on it when
    // set (the same pixels); the others ignore it.
    CBandPool* pool;
};

ResizeJob MakeResizeJob(const IMGDESC* dst, const IMGDESC* src, const IMGRESIZEPARAM* param, int32_t cpuFeatures);

// Source row of the region for relative row r (0 is the region's first row,
// or its last memory row when flipped).
inline int64_t ResizeSourceRow(const ResizeJob& job, int64_t r)
{
    return job.flip ? int64_t(job.src->roi.bottom) - 1 - r : int64_t(job.src->roi.top) + r;
}

// trunc(i x s) with the product formed in single precision.
inline int64_t ResizeMapFloat(int64_t i, float s) { return int64_t(float(i) * s); }

// Nearest neighbour: modes 0 and 2, the 16-bit sources in every mode, and the
// 32-bit sources composited over the destination.
void ResizeNearest(const ResizeJob& job);

// Mode 1, area average.
void ResizeArea(const ResizeJob& job);

// Modes 3 and 4 for 8 into 8 and 24 into 24 without the flip.
void ResizeBilinear(const ResizeJob& job);
void ResizeBicubic(const ResizeJob& job);

// The plain per-pixel forms of modes 3 and 4, written straight from the formulas;
// the table-driven kernels are tested against them.
void ResizeBilinearPlain(const ResizeJob& job);
void ResizeBicubicPlain(const ResizeJob& job);

// ImgReduceHalf for 8- and 16-bit samples.
void ReduceHalf(const ResizeJob& job);

// Compositing of a 32-bit source pixel over a 24-bit destination pixel.
struct OpacityTables {
    uint8_t keep[256];  // D(v) = v x (100 - opacity) / 100
    uint8_t put[256];   // S(v) = v x opacity / 100
};
void BuildOpacityTables(int32_t opacity, OpacityTables* tables);
// Mix of one channel by alpha a (1 to 254): trunc(d (255 - a) / 255 + s a / 255).
uint8_t AlphaMix(uint8_t d, uint8_t s, uint8_t a);
// One channel of the source (s, alpha a) laid over the destination value d
// with the opacity tables; a = 0 is the caller's to skip.
inline uint8_t OpacityOver(const OpacityTables& t, uint8_t d, uint8_t s, uint8_t a)
{
    const uint8_t m = a == 255 ? s : AlphaMix(d, s, a);
    const int v = t.keep[d] + t.put[m];
    return uint8_t(v > 255 ? 255 : v);
}

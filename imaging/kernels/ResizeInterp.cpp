// Modes 3 (bilinear) and 4 (bicubic): the tap rules, the plain per-pixel
// kernels, and the table-driven kernel that forms each source row's column
// sums once.
#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/ResizeInterp.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <new>

namespace {

// Callers pass a count of at least 1; with a count of 0 the result would be -1.
int64_t ClampIndex(int64_t v, int64_t count) { return v < 0 ? 0 : v >= count ? count - 1 : v; }

// The cubic convolution kernel of parameter -1, term for term as the formula reads.
double CubicWeight(double d)
{
    // The callers pass distances from 0 to 2. For a fraction of 0.5 the four taps lie at 1.5, 0.5,
    // 0.5 and 1.5 and get -0.125, 0.625, 0.625 and -0.125, which add up to 1. The negative outer
    // weights are why a bicubic sum can leave 0..255. Both cubics give 0 at distance 1, so the
    // branch taken there does not matter.
    if (d < 1.0)
        return d * d * d - 2 * d * d + 1;
    if (d < 2.0)
        return -d * d * d + 5 * d * d - 8 * d + 4;
    return 0.0;
}

}  // namespace

InterpTaps BilinearTaps(int64_t p, double scale, int64_t count)
{
    // With 5 source columns into 10 the scale is 0.5: p = 3 gives x = 1.5, so taps 1 and 2 weigh
    // 0.5 each; p = 9 gives x = 4.5, and both taps read column 4.
    const double x = double(p) * scale;
    // x never reaches the region's end for a real size; the clamp only keeps
    // the reads inside whatever the rounding does.
    const int64_t x0 = ClampIndex(int64_t(x), count);
    // Taken from the unclamped truncation, so the fraction stays in 0 up to but not including 1
    // even if the index was clamped.
    const double fx = x - double(int64_t(x));
    const int64_t x1 = x0 + 1 < count ? x0 + 1 : x0;
    InterpTaps taps{};
    taps.index[0] = int32_t(x0);
    taps.index[1] = int32_t(x1);
    taps.weight[0] = 1 - fx;
    taps.weight[1] = fx;
    return taps;
}

InterpTaps BicubicTaps(int64_t p, double scale, int64_t count)
{
    const double x = double(p) * scale;
    const int64_t t = ClampIndex(int64_t(x), count);
    const double f = x - double(int64_t(x));
    InterpTaps taps{};
    // A tap outside the region falls back to t itself, not to the nearest edge sample. With count
    // 5 and t = 3 the taps are 2, 3, 4, 3; with t = 0 they are 0, 0, 1, 2.
    taps.index[0] = int32_t(t - 1 < 0 ? t : t - 1);
    taps.index[1] = int32_t(t);
    taps.index[2] = int32_t(t + 1 >= count ? t : t + 1);
    taps.index[3] = int32_t(t + 2 >= count ? t : t + 2);
    // The weights are those of the unreplaced positions, at distances 1 + f, f, 1 - f and 2 - f
    // from x, so a tap that was moved to t keeps the weight of the place it stands for.
    taps.weight[0] = CubicWeight(1 + f);
    taps.weight[1] = CubicWeight(f);
    taps.weight[2] = CubicWeight(1 - f);
    taps.weight[3] = CubicWeight(2 - f);
    return taps;
}

namespace {

// The plain kernel: every destination pixel from its taps, straight from the
// formulas.
void ResizeInterpPlain(const ResizeJob& job, int taps, InterpTapFunc tapFunc)
{
    const IMGDESC& d = *job.dst;
    const IMGDESC& s = *job.src;
    const int channels = ImgBytesPerPixel(s.bitCount);
    const double sx = double(job.ws) / double(job.wd);
    const double sy = double(job.hs) / double(job.hd);
    for (int64_t i = 0; i < job.hd; ++i) {
        const InterpTaps rows = tapFunc(i, sy, job.hs);
        uint8_t* out = ImgRow(d, int32_t(d.roi.top + i)) + intptr_t(d.roi.left) * channels;
        for (int64_t j = 0; j < job.wd; ++j) {
            // Worked out again for each pixel: slow, but it lets this kernel run without
            // allocating anything.
            const InterpTaps cols = tapFunc(j, sx, job.ws);
            for (int ch = 0; ch < channels; ++ch) {
                double sum = 0.0;
                for (int r = 0; r < taps; ++r) {
                    const uint8_t* line = ImgRow(s, int32_t(s.roi.top + rows.index[r])) + intptr_t(s.roi.left) * channels;
                    double across = 0.0;
                    // The sum starts with the first product and goes on in tap order, as in
                    // InterpHorizontalRange. Another grouping could round differently, and after
                    // truncation a last-bit difference can change the byte.
                    for (int c = 0; c < taps; ++c)
                        across = c == 0 ? line[cols.index[c] * channels + ch] * cols.weight[c]
                                        : across + line[cols.index[c] * channels + ch] * cols.weight[c];
                    sum = r == 0 ? across * rows.weight[r] : sum + across * rows.weight[r];
                }
                out[j * channels + ch] = InterpToByte(sum);
            }
        }
    }
}

// Which cached column-sum row serves each tap of one destination row. The
// cache holds as many rows as there are taps; rows still needed stay.
class RowCache {
public:
    // Allocates one buffer of count doubles per tap. std::bad_alloc from here reaches
    // ResizeInterp, which then runs the plain kernel.
    RowCache(int taps, int64_t count) : m_Taps(taps), m_Count(count), m_Store(size_t(taps) * size_t(count))
    {
        // Source rows are numbered from 0, so -1 marks an empty slot that matches no wanted row.
        std::fill(m_Source, m_Source + kMaxInterpTaps, -1);
    }

    // Fills rows[] for the source rows wanted; compute(row, buffer) is called
    // for every row not cached.
    template <class Compute>
    void Get(const int32_t* wanted, const double** rows, Compute compute)
    {
        // Every slot that holds a wanted row is marked before any is refilled; otherwise filling
        // the first missing row could overwrite one that a later tap needs. Going from rows 4, 5,
        // 6, 7 to 5, 6, 7, 8, only the slot of row 4 is free, and row 8 goes there.
        bool keep[kMaxInterpTaps] = {};
        for (int t = 0; t < m_Taps; ++t)
            for (int b = 0; b < m_Taps; ++b)
                keep[b] = keep[b] || m_Source[b] == wanted[t];
        for (int t = 0; t < m_Taps; ++t) {
            int slot = Find(wanted[t]);
            if (slot < 0) {
                // A free slot always exists: there are as many slots as taps, and while a wanted
                // row is missing, the kept slots hold fewer distinct rows than that.
                slot = int(std::find(keep, keep + m_Taps, false) - keep);
                // Recorded at once so that a repeated row finds this slot. At the top edge the
                // bicubic taps 0, 0, 1, 2 compute row 0 once, and rows[0] and rows[1] point to the
                // same buffer.
                m_Source[slot] = wanted[t];
                keep[slot] = true;
                compute(wanted[t], Buffer(slot));
            }
            rows[t] = Buffer(slot);
        }
    }

    bool Holds(int32_t row) const { return Find(row) >= 0; }

private:
    int Find(int32_t row) const
    {
        for (int b = 0; b < m_Taps; ++b)
            if (m_Source[b] == row)
                return b;
        return -1;
    }
    // The store is never resized, so these pointers stay valid; the contents last until a later
    // Get gives the slot to another row.
    double* Buffer(int slot) { return m_Store.data() + size_t(slot) * size_t(m_Count); }

    int m_Taps;
    int64_t m_Count;
    std::vector<double> m_Store;
    int32_t m_Source[kMaxInterpTaps];
};

// Whether two bilinear destination rows read a source row in common.
bool SharesRow(const InterpTaps& a, const InterpTaps& b)
{
    return a.index[0] == b.index[0] || a.index[0] == b.index[1] || a.index[1] == b.index[0]
           || a.index[1] == b.index[1];
}

// Only whole groups are made: 100 samples give 12 groups, and the passes leave the last 4 samples
// to the plain range functions.
void BuildGroups8(InterpTables* t, int64_t rowBytes)
{
    t->groups8.resize(size_t(t->count / 8));
    for (size_t g = 0; g < t->groups8.size(); ++g) {
        InterpGroup8& group = t->groups8[g];
        int32_t lo = INT32_MAX, hi = INT32_MIN;
        for (int tap = 0; tap < t->taps; ++tap) {
            const int32_t* off = t->offset[tap].data() + 8 * g;
            lo = std::min(lo, *std::min_element(off, off + 8));
            hi = std::max(hi, *std::max_element(off, off + 8));
        }
        // One window serves all taps, so the span is measured across them. Offsets 0 to 63 are
        // what a byte permute of 64 bytes can select.
        const bool fits = hi - lo < 64;
        group.base = fits ? lo : -1;
        const int64_t inside = std::min<int64_t>(64, rowBytes - lo);
        // Near the row's end fewer than 64 bytes remain: with 10 left the mask is 0x3FF. The full
        // mask is a separate case because shifting a 64-bit value by 64 is undefined.
        group.inside = inside >= 64 ? ~uint64_t(0) : (uint64_t(1) << inside) - 1;
        // With two taps only the first 16 entries are set below; the rest stay 0 so that the whole
        // index can be loaded.
        std::fill(std::begin(group.index), std::end(group.index), uint8_t(0));
        for (int tap = 0; tap < t->taps && fits; ++tap)
            for (int q = 0; q < 8; ++q)
                group.index[8 * tap + q] = uint8_t(t->offset[tap][8 * g + q] - lo);
    }
}

// Unlike the groups of eight, each tap has its own window here, so taps far apart do not matter,
// only the spread of four samples within one tap.
void BuildGroups(InterpTables* t, int64_t rowBytes)
{
    t->groups.resize(size_t(t->count / 4));
    for (size_t g = 0; g < t->groups.size(); ++g) {
        InterpGroup& group = t->groups[g];
        for (int tap = 0; tap < t->taps; ++tap) {
            const int32_t* off = t->offset[tap].data() + 4 * g;
            const int32_t lo = *std::min_element(off, off + 4);
            const int32_t hi = *std::max_element(off, off + 4);
            // The window is read whole: it must end inside the source row.
            const bool fits = hi - lo < 16 && int64_t(lo) + 16 <= rowBytes;
            group.base[tap] = fits ? lo : -1;
            // A shuffle byte with its top bit set yields zero. Only byte 0 of each 32-bit lane is
            // replaced below, so each sample arrives zero-extended: offsets 30, 31, 32, 36 put 0,
            // 1, 2, 6 at bytes 0, 4, 8, 12.
            std::fill(group.shuffle[tap], group.shuffle[tap] + 16, uint8_t(0x80));
            for (int q = 0; q < 4 && fits; ++q)
                group.shuffle[tap][4 * q] = uint8_t(off[q] - lo);
        }
    }
}

}  // namespace

void BuildInterpTables(const ResizeJob& job, int taps, InterpTapFunc tapFunc, InterpGroups groups, InterpTables* t)
{
    const int channels = ImgBytesPerPixel(job.src->bitCount);
    t->taps = taps;
    t->channels = channels;
    t->count = job.wd * channels;
    const double sx = double(job.ws) / double(job.wd);
    const double sy = double(job.hs) / double(job.hd);
    for (int tap = 0; tap < taps; ++tap) {
        t->offset[tap].resize(size_t(t->count));
        t->weight[tap].resize(size_t(t->count));
    }
    for (int64_t j = 0; j < job.wd; ++j) {
        const InterpTaps cols = tapFunc(j, sx, job.ws);
        for (int ch = 0; ch < channels; ++ch)
            for (int tap = 0; tap < taps; ++tap) {
                // Each channel gets its own entry, so the passes see a row as a flat run of
                // samples. With 3 channels, column j = 2 reading source column 5 gives samples 6,
                // 7, 8 the offsets 15, 16, 17.
                t->offset[tap][size_t(j * channels + ch)] = cols.index[tap] * channels + ch;
                t->weight[tap][size_t(j * channels + ch)] = cols.weight[tap];
            }
    }
    // Kept for all rows because ResizeInterpTables looks one destination row ahead.
    t->rows.resize(size_t(job.hd));
    for (int64_t i = 0; i < job.hd; ++i)
        t->rows[size_t(i)] = tapFunc(i, sy, job.hs);
    // Measured to the image's right edge, not the region's: a window may load bytes beyond the
    // region, but the index never selects them.
    const int64_t rowBytes = (int64_t(job.src->width) - job.src->roi.left) * channels;
    if (groups == InterpGroups::Four)
        BuildGroups(t, rowBytes);
    else if (groups == InterpGroups::Eight)
        BuildGroups8(t, rowBytes);
}

void InterpHorizontalRange(const uint8_t* srcRow, const InterpView& v, int64_t begin, int64_t end, double* out)
{
    for (int64_t k = begin; k < end; ++k) {
        double sum = srcRow[v.offset[0][k]] * v.weight[0][k];
        for (int tap = 1; tap < v.taps; ++tap)
            sum = sum + srcRow[v.offset[tap][k]] * v.weight[tap][k];
        out[k] = sum;
    }
}

void InterpHorizontalPlain(const uint8_t* srcRow, const InterpView& v, double* out)
{
    InterpHorizontalRange(srcRow, v, 0, v.count, out);
}

void InterpVerticalRange(const double* const* rows, const double* weights, int taps, int64_t begin, int64_t end,
                         uint8_t* dst)
{
    for (int64_t k = begin; k < end; ++k) {
        double sum = rows[0][k] * weights[0];
        for (int tap = 1; tap < taps; ++tap)
            sum = sum + rows[tap][k] * weights[tap];
        dst[k] = InterpToByte(sum);
    }
}

void InterpVerticalPlain(const double* const* rows, const double* weights, int taps, int64_t count, uint8_t* dst)
{
    InterpVerticalRange(rows, weights, taps, 0, count, dst);
}

void InterpBilinearRange(const uint8_t* row0, const uint8_t* row1, const InterpView& v, const double* weights,
                         int64_t begin, int64_t end, uint8_t* dst)
{
    for (int64_t k = begin; k < end; ++k) {
        // The same products and sums, in the same order, as the horizontal pass followed by the
        // vertical one, so a row gets the same bytes whichever way ResizeInterpTables takes.
        const double h0 = row0[v.offset[0][k]] * v.weight[0][k] + row0[v.offset[1][k]] * v.weight[1][k];
        const double h1 = row1[v.offset[0][k]] * v.weight[0][k] + row1[v.offset[1][k]] * v.weight[1][k];
        dst[k] = InterpToByte(h0 * weights[0] + h1 * weights[1]);
    }
}

void InterpBilinearPlain(const uint8_t* row0, const uint8_t* row1, const InterpView& v, const double* weights,
                         uint8_t* dst)
{
    InterpBilinearRange(row0, row1, v, weights, 0, v.count, dst);
}

void ResizeInterpTables(const ResizeJob& job, int taps, InterpTapFunc tapFunc, const InterpPasses& passes)
{
    InterpTables tables;
    BuildInterpTables(job, taps, tapFunc, passes.groups, &tables);
    // The view only borrows the tables' storage, so the tables must outlive it and must not be
    // resized while it is in use.
    InterpView view{taps,
                    tables.count,
                    {},
                    {},
                    tables.groups.data(),
                    int64_t(tables.groups.size()),
                    tables.groups8.data(),
                    int64_t(tables.groups8.size())};
    for (int tap = 0; tap < taps; ++tap) {
        view.offset[tap] = tables.offset[tap].data();
        view.weight[tap] = tables.weight[tap].data();
    }
    // The last allocation: a failure comes before any destination row is written.
    RowCache cache(taps, tables.count);
    const IMGDESC& d = *job.dst;
    const IMGDESC& s = *job.src;
    const intptr_t srcLeft = intptr_t(s.roi.left) * tables.channels;
    const intptr_t dstLeft = intptr_t(d.roi.left) * tables.channels;
    const double* rows[kMaxInterpTaps];
    for (int64_t i = 0; i < job.hd; ++i) {
        const InterpTaps& taps_i = tables.rows[size_t(i)];
        uint8_t* out = ImgRow(d, int32_t(d.roi.top + i)) + dstLeft;
        // Two bilinear rows that are neither cached nor needed by the next
        // destination row are summed in one go.
        if (taps == 2 && !cache.Holds(taps_i.index[0]) && !cache.Holds(taps_i.index[1])
            && !(i + 1 < job.hd && SharesRow(tables.rows[size_t(i + 1)], taps_i))) {
            passes.bilinear(ImgRow(s, s.roi.top + taps_i.index[0]) + srcLeft,
                            ImgRow(s, s.roi.top + taps_i.index[1]) + srcLeft, view, taps_i.weight, out);
            continue;
        }
        // Rows skipped by the direct path leave the cache as it was, which is harmless because
        // slots are looked up by source row number.
        cache.Get(taps_i.index, rows, [&](int32_t r, double* buffer) {
            passes.horizontal(ImgRow(s, s.roi.top + r) + srcLeft, view, buffer);
        });
        passes.vertical(rows, taps_i.weight, taps, tables.count, out);
    }
}

namespace {

// The table-driven kernel with the best passes the job allows; the plain
// kernel, which needs no memory, when the tables cannot be made.
void ResizeInterp(const ResizeJob& job, int taps, InterpTapFunc tapFunc)
{
    const InterpPasses& passes = job.avx512 ? kInterpAvx512 : job.avx2 ? kInterpAvx2 : kInterpPlain;
    try {
        ResizeInterpTables(job, taps, tapFunc, passes);
    } catch (const std::bad_alloc&) {
        ResizeInterpPlain(job, taps, tapFunc);
    }
}

}  // namespace

// The tap count must match the tap function: it sets how many entries of InterpTaps are read.
void ResizeBilinear(const ResizeJob& job) { ResizeInterp(job, 2, BilinearTaps); }
void ResizeBicubic(const ResizeJob& job) { ResizeInterp(job, 4, BicubicTaps); }
void ResizeBilinearPlain(const ResizeJob& job) { ResizeInterpPlain(job, 2, BilinearTaps); }
void ResizeBicubicPlain(const ResizeJob& job) { ResizeInterpPlain(job, 4, BicubicTaps); }

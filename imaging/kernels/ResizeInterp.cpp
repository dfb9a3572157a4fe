// Modes 3 (bilinear) and 4 (bicubic): the tap rules, the plain per-pixel
// kernels, and the table-driven kernel that forms each source row's column
// sums once.
#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/ResizeInterp.h"

#include <algorithm>
#include <new>

namespace {

int64_t ClampIndex(int64_t v, int64_t count) { return v < 0 ? 0 : v >= count ? count - 1 : v; }

// The cubic convolution kernel of parameter -1, as the rule writes it.
double CubicWeight(double d)
{
    if (d < 1.0)
        return d * d * d - 2 * d * d + 1;
    if (d < 2.0)
        return -d * d * d + 5 * d * d - 8 * d + 4;
    return 0.0;
}

}  // namespace

InterpTaps BilinearTaps(int64_t p, double scale, int64_t count)
{
    const double x = double(p) * scale;
    // x never reaches the region's end for a real size; the clamp only keeps
    // the reads inside whatever the rounding does.
    const int64_t x0 = ClampIndex(int64_t(x), count);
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
    taps.index[0] = int32_t(t - 1 < 0 ? t : t - 1);
    taps.index[1] = int32_t(t);
    taps.index[2] = int32_t(t + 1 >= count ? t : t + 1);
    taps.index[3] = int32_t(t + 2 >= count ? t : t + 2);
    taps.weight[0] = CubicWeight(1 + f);
    taps.weight[1] = CubicWeight(f);
    taps.weight[2] = CubicWeight(1 - f);
    taps.weight[3] = CubicWeight(2 - f);
    return taps;
}

namespace {

// The plain kernel: every destination pixel from its taps, straight from the
// rule.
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
            const InterpTaps cols = tapFunc(j, sx, job.ws);
            for (int ch = 0; ch < channels; ++ch) {
                double sum = 0.0;
                for (int r = 0; r < taps; ++r) {
                    const uint8_t* line = ImgRow(s, int32_t(s.roi.top + rows.index[r])) + intptr_t(s.roi.left) * channels;
                    double across = 0.0;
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
    RowCache(int taps, int64_t count) : m_Taps(taps), m_Count(count), m_Store(size_t(taps) * size_t(count))
    {
        std::fill(m_Source, m_Source + kMaxInterpTaps, -1);
    }

    // Fills rows[] for the source rows wanted; compute(row, buffer) is called
    // for every row not cached.
    template <class Compute>
    void Get(const int32_t* wanted, const double** rows, Compute compute)
    {
        bool keep[kMaxInterpTaps] = {};
        for (int t = 0; t < m_Taps; ++t)
            for (int b = 0; b < m_Taps; ++b)
                keep[b] = keep[b] || m_Source[b] == wanted[t];
        for (int t = 0; t < m_Taps; ++t) {
            int slot = Find(wanted[t]);
            if (slot < 0) {
                slot = int(std::find(keep, keep + m_Taps, false) - keep);
                m_Source[slot] = wanted[t];
                keep[slot] = true;
                compute(wanted[t], Buffer(slot));
            }
            rows[t] = Buffer(slot);
        }
    }

private:
    int Find(int32_t row) const
    {
        for (int b = 0; b < m_Taps; ++b)
            if (m_Source[b] == row)
                return b;
        return -1;
    }
    double* Buffer(int slot) { return m_Store.data() + size_t(slot) * size_t(m_Count); }

    int m_Taps;
    int64_t m_Count;
    std::vector<double> m_Store;
    int32_t m_Source[kMaxInterpTaps];
};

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
            std::fill(group.shuffle[tap], group.shuffle[tap] + 16, uint8_t(0x80));
            for (int q = 0; q < 4 && fits; ++q)
                group.shuffle[tap][4 * q] = uint8_t(off[q] - lo);
        }
    }
}

}  // namespace

void BuildInterpTables(const ResizeJob& job, int taps, InterpTapFunc tapFunc, InterpTables* t)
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
                t->offset[tap][size_t(j * channels + ch)] = cols.index[tap] * channels + ch;
                t->weight[tap][size_t(j * channels + ch)] = cols.weight[tap];
            }
    }
    t->rows.resize(size_t(job.hd));
    for (int64_t i = 0; i < job.hd; ++i)
        t->rows[size_t(i)] = tapFunc(i, sy, job.hs);
    BuildGroups(t, (int64_t(job.src->width) - job.src->roi.left) * channels);
}

void InterpHorizontalPlain(const uint8_t* srcRow, const InterpView& v, double* out)
{
    for (int64_t k = 0; k < v.count; ++k) {
        double sum = srcRow[v.offset[0][k]] * v.weight[0][k];
        for (int tap = 1; tap < v.taps; ++tap)
            sum = sum + srcRow[v.offset[tap][k]] * v.weight[tap][k];
        out[k] = sum;
    }
}

void InterpVerticalPlain(const double* const* rows, const double* weights, int taps, int64_t count, uint8_t* dst)
{
    for (int64_t k = 0; k < count; ++k) {
        double sum = rows[0][k] * weights[0];
        for (int tap = 1; tap < taps; ++tap)
            sum = sum + rows[tap][k] * weights[tap];
        dst[k] = InterpToByte(sum);
    }
}

void ResizeInterpTables(const ResizeJob& job, int taps, InterpTapFunc tapFunc, InterpHorizontalFunc horizontal,
                        InterpVerticalFunc vertical)
{
    InterpTables tables;
    BuildInterpTables(job, taps, tapFunc, &tables);
    InterpView view{taps, tables.count, {}, {}, tables.groups.data(), int64_t(tables.groups.size())};
    for (int tap = 0; tap < taps; ++tap) {
        view.offset[tap] = tables.offset[tap].data();
        view.weight[tap] = tables.weight[tap].data();
    }
    RowCache cache(taps, tables.count);
    const IMGDESC& d = *job.dst;
    const IMGDESC& s = *job.src;
    const intptr_t srcLeft = intptr_t(s.roi.left) * tables.channels;
    const intptr_t dstLeft = intptr_t(d.roi.left) * tables.channels;
    const double* rows[kMaxInterpTaps];
    for (int64_t i = 0; i < job.hd; ++i) {
        const InterpTaps& taps_i = tables.rows[size_t(i)];
        cache.Get(taps_i.index, rows, [&](int32_t r, double* out) {
            horizontal(ImgRow(s, s.roi.top + r) + srcLeft, view, out);
        });
        vertical(rows, taps_i.weight, taps, tables.count, ImgRow(d, int32_t(d.roi.top + i)) + dstLeft);
    }
}

bool InterpHaveAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

namespace {

// The table-driven kernel with the best passes for this processor; the plain
// kernel, which needs no memory, when the tables cannot be made.
void ResizeInterp(const ResizeJob& job, int taps, InterpTapFunc tapFunc)
{
    const bool avx2 = InterpHaveAvx2();
    try {
        ResizeInterpTables(job, taps, tapFunc, avx2 ? InterpHorizontalAvx2 : InterpHorizontalPlain,
                           avx2 ? InterpVerticalAvx2 : InterpVerticalPlain);
    } catch (const std::bad_alloc&) {
        ResizeInterpPlain(job, taps, tapFunc);
    }
}

}  // namespace

void ResizeBilinear(const ResizeJob& job) { ResizeInterp(job, 2, BilinearTaps); }
void ResizeBicubic(const ResizeJob& job) { ResizeInterp(job, 4, BicubicTaps); }
void ResizeBilinearPlain(const ResizeJob& job) { ResizeInterpPlain(job, 2, BilinearTaps); }
void ResizeBicubicPlain(const ResizeJob& job) { ResizeInterpPlain(job, 4, BicubicTaps); }

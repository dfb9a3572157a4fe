// Mode 1, area average: destination pixel (i, j) averages a window of
// max(trunc(sx), 2) x max(trunc(sy), 2) source samples, centred on the mapped
// position (the 32-bit routine's window begins there). Positions outside the
// source image are left out, and in every routine but 24 into 24 without the
// flip also those before the region's first row and column.
#include <algorithm>

#include "imaging/kernels/ExactDouble.h"
#include "imaging/kernels/ResizeKernels.h"

namespace {

constexpr int kChunk = 1024;

struct AreaRule {
    bool centred;    // the window is centred on the mapped position
    bool ahead;      // only positions at relative row and column 0 or more are samples
    bool keepEmpty;  // a window without samples leaves the destination pixel
};

// Half-open interval of relative positions.
struct Span {
    int64_t begin, end;
    int64_t Count() const { return end > begin ? end - begin : 0; }
};

Span Intersect(Span a, Span b) { return {std::max(a.begin, b.begin), std::min(a.end, b.end)}; }

// Relative rows whose memory rows lie inside the source image.
Span RowsInside(const ResizeJob& job)
{
    const IMGDESC& s = *job.src;
    if (job.flip)
        return {int64_t(s.roi.bottom) - s.height, s.roi.bottom};
    return {-int64_t(s.roi.top), int64_t(s.height) - s.roi.top};
}

Span ColumnsInside(const ResizeJob& job)
{
    const IMGDESC& s = *job.src;
    return {-int64_t(s.roi.left), int64_t(s.width) - s.roi.left};
}

// trunc(sum / count) with the division in single precision.
inline uint8_t AreaMean(int64_t sum, int64_t count)
{
    if (count == 4)
        return uint8_t(sum >> 2);  // exact: a power of two divides without rounding
    return uint8_t(int64_t(float(sum) / float(count)));
}

// How the samples of one source depth are read and the result written.
struct GreySource {
    static constexpr int kChannels = 1;
    int dstBytes;
    void Add(const uint8_t* s, const uint8_t*, int64_t* sum) const { sum[0] += s[0]; }
    void Put(uint8_t* d, const uint8_t* v) const
    {
        for (int c = 0; c < dstBytes; ++c)
            d[c] = v[0];
    }
};

struct ColourSource {
    static constexpr int kChannels = 3;
    void Add(const uint8_t* s, const uint8_t*, int64_t* sum) const
    {
        sum[0] += s[0];
        sum[1] += s[1];
        sum[2] += s[2];
    }
    void Put(uint8_t* d, const uint8_t* v) const { d[0] = v[0], d[1] = v[1], d[2] = v[2]; }
};

// Each 32-bit sample is first laid over the destination pixel's current value.
struct OverSource {
    static constexpr int kChannels = 3;
    const OpacityTables* tables;
    uint8_t Over(uint8_t d, const uint8_t* s, int c) const { return s[3] ? OpacityOver(*tables, d, s[c], s[3]) : d; }
    void Add(const uint8_t* s, const uint8_t* d, int64_t* sum) const
    {
        for (int c = 0; c < 3; ++c)
            sum[c] += Over(d[c], s, c);
    }
    void Put(uint8_t* d, const uint8_t* v) const { d[0] = v[0], d[1] = v[1], d[2] = v[2]; }
};

template <class Source>
class AreaResizer {
public:
    AreaResizer(const ResizeJob& job, AreaRule rule, Source source)
        : m_Job(job), m_Rule(rule), m_Source(source), m_SrcBytes(ImgBytesPerPixel(job.src->bitCount)),
          m_DstBytes(ImgBytesPerPixel(job.dst->bitCount))
    {
        m_WindowW = std::max<int64_t>(int64_t(job.sx), 2);
        m_WindowH = std::max<int64_t>(int64_t(job.sy), 2);
        m_BackW = rule.centred ? int64_t(job.sx * 0.5f) : 0;
        m_BackH = rule.centred ? int64_t(job.sy * 0.5f) : 0;
        const int64_t ahead = rule.ahead ? 0 : INT64_MIN;
        m_RowLimits = Intersect(RowsInside(job), {ahead, INT64_MAX});
        m_ColumnLimits = Intersect(ColumnsInside(job), {ahead, INT64_MAX});
    }

    void Run()
    {
        for (int64_t j0 = 0; j0 < m_Job.wd; j0 += kChunk) {
            const int n = int(std::min<int64_t>(kChunk, m_Job.wd - j0));
            for (int k = 0; k < n; ++k) {
                const int64_t c0 = ResizeMapFloat(j0 + k, m_Job.sx) - m_BackW;
                m_Columns[k] = Intersect({c0, c0 + m_WindowW}, m_ColumnLimits);
            }
            for (int64_t i = 0; i < m_Job.hd; ++i)
                RunRow(i, j0, n);
        }
    }

private:
    void RunRow(int64_t i, int64_t j0, int n)
    {
        const int64_t r0 = ResizeMapFloat(i, m_Job.sy) - m_BackH;
        const Span rows = Intersect({r0, r0 + m_WindowH}, m_RowLimits);
        uint8_t* d = ImgRow(*m_Job.dst, int32_t(m_Job.dst->roi.top + i)) + (m_Job.dst->roi.left + j0) * m_DstBytes;
        for (int k = 0; k < n; ++k, d += m_DstBytes) {
            const Span cols = m_Columns[k];
            const int64_t count = rows.Count() * cols.Count();
            if (count > 0)
                Average(d, rows, cols, count);
            else if (!m_Rule.keepEmpty)
                PutMapped(d, i, j0 + k);
        }
    }

    const uint8_t* Sample(int64_t r, int64_t c) const
    {
        return ImgRow(*m_Job.src, int32_t(ResizeSourceRow(m_Job, r))) + (m_Job.src->roi.left + c) * m_SrcBytes;
    }

    void Average(uint8_t* d, Span rows, Span cols, int64_t count) const
    {
        int64_t sum[Source::kChannels] = {};
        for (int64_t r = rows.begin; r < rows.end; ++r) {
            const uint8_t* s = Sample(r, cols.begin);
            for (int64_t c = cols.begin; c < cols.end; ++c, s += m_SrcBytes)
                m_Source.Add(s, d, sum);
        }
        uint8_t v[Source::kChannels];
        for (int c = 0; c < Source::kChannels; ++c)
            v[c] = AreaMean(sum[c], count);
        m_Source.Put(d, v);
    }

    // A window without samples writes the source sample at the mapped
    // position, when that lies inside the source image.
    void PutMapped(uint8_t* d, int64_t i, int64_t j) const
    {
        const int64_t r = ResizeMapFloat(i, m_Job.sy);
        const int64_t c = ResizeMapFloat(j, m_Job.sx);
        const Span inside = RowsInside(m_Job), across = ColumnsInside(m_Job);
        if (r < inside.begin || r >= inside.end || c < across.begin || c >= across.end)
            return;
        int64_t sum[Source::kChannels] = {};
        m_Source.Add(Sample(r, c), d, sum);
        uint8_t v[Source::kChannels];
        for (int ch = 0; ch < Source::kChannels; ++ch)
            v[ch] = uint8_t(sum[ch]);
        m_Source.Put(d, v);
    }

    const ResizeJob& m_Job;
    AreaRule m_Rule;
    Source m_Source;
    int m_SrcBytes, m_DstBytes;
    int64_t m_WindowW = 2, m_WindowH = 2, m_BackW = 0, m_BackH = 0;
    Span m_RowLimits{}, m_ColumnLimits{};
    Span m_Columns[kChunk];
};

template <class Source>
void RunArea(const ResizeJob& job, AreaRule rule, Source source)
{
    AreaResizer<Source>(job, rule, source).Run();
}

}  // namespace

void ResizeArea(const ResizeJob& job)
{
    switch (job.src->bitCount) {
    case 8: return RunArea(job, {true, true, false}, GreySource{ImgBytesPerPixel(job.dst->bitCount)});
    case 24: return RunArea(job, {true, job.flip, !job.flip}, ColourSource{});
    case 32: {
        // With the flip too: the flipped 32-bit source is composited like the
        // unflipped one, only its rows are read from the region's bottom up.
        OpacityTables tables;
        BuildOpacityTables(job.param->opacity, &tables);
        return RunArea(job, {false, true, false}, OverSource{&tables});
    }
    }
}

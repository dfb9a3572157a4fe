/*
 * Filters the rows and columns of planes with short kernels, treating each line as periodic. The
 * passes end in RunLines, which cuts the lines into blocks of B; FilterBlock gathers a block with
 * its wrapped borders into scratch memory, runs one of four kernels and scatters the result. Since
 * a block is read completely before it is written, a pass can work in place. Blocks run on the
 * calling thread or on the pool, but progress is counted, and a stop noticed, between groups of
 * blocks. BeginPass must precede RunLines because it resets the counters.
 */
#include "imaging/fusion/Filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/fusion/Fusion.h"

namespace FUSION {

namespace {

constexpr int32_t B = CFilter::BlockLines;

// Samples of each line moved at a time between a block and lines far apart:
// one cache line of floats.
constexpr int32_t TileSamples = 16;

// Blocks a pool thread is given between two progress counts.
constexpr int32_t BlocksPerThread = 8;

// The block buffer of a pool thread, kept for its next passes.
thread_local CFilter::SCRATCH t_Scratch;

// The C++ remainder takes the sign of the dividend, so index -1 with period 8 gives -1 and becomes
// 7. The period must not be 0, which RunLines ensures by filtering only lengths of 2 or more.
int32_t Wrap(int32_t index, int32_t period)
{
    const int32_t r = index % period;
    return r < 0 ? r + period : r;
}

// The kernels below work on blocks of B lines stored sample-major: sample k
// of line l at block[k * B + l].

// out[i] = sum_t taps[t] * x[2i - T/2 + t], ext padded by T/2.
void ReduceBlock(const float* ext, float* out, int32_t count, const float* taps, int32_t tapCount)
{
    for (int32_t i = 0; i < count; ++i) {
        float acc[B] = {};
        for (int32_t t = 0; t < tapCount; ++t) {
            const float* e = ext + ptrdiff_t(2 * i + t) * B;
            const float h = taps[t];
            for (int32_t l = 0; l < B; ++l)
                acc[l] += h * e[l];
        }
        std::memcpy(out + ptrdiff_t(i) * B, acc, sizeof acc);
    }
}

// out[2m] = out[2m + 1] = sum_t taps[t] * half[m - T/2 + t], ext padded by T/2.
void ExpandBlock(const float* ext, float* out, int32_t length, const float* taps, int32_t tapCount)
{
    for (int32_t m = 0; 2 * m < length; ++m) {
        float acc[B] = {};
        for (int32_t t = 0; t < tapCount; ++t) {
            const float* e = ext + ptrdiff_t(m + t) * B;
            const float h = taps[t];
            for (int32_t l = 0; l < B; ++l)
                acc[l] += h * e[l];
        }
        std::memcpy(out + ptrdiff_t(2 * m) * B, acc, sizeof acc);
        // An odd length ends in half a pair: for length 5, m = 2 writes out[4], and out[5] would
        // lie past the output's part of the buffer.
        if (2 * m + 1 < length)
            std::memcpy(out + ptrdiff_t(2 * m + 1) * B, acc, sizeof acc);
    }
}

// low[m] = sum_t l[t] * x[2m - t + T/2], high[m] alike; ext padded by pad.
void AnalyzeBlock(const float* ext, float* out, int32_t length, int32_t pad, const float* low, const float* high,
                  int32_t tapCount)
{
    const int32_t half = length / 2;
    for (int32_t m = 0; m < half; ++m) {
        float lo[B] = {};
        float hi[B] = {};
        for (int32_t t = 0; t < tapCount; ++t) {
            // The taps run backwards over the samples. With 4 taps, m = 0 reads x[2] down to
            // x[-1], so padding is needed on both sides.
            const float* e = ext + ptrdiff_t(2 * m - t + tapCount / 2 + pad) * B;
            const float l = low[t];
            const float h = high[t];
            for (int32_t k = 0; k < B; ++k) {
                lo[k] += l * e[k];
                hi[k] += h * e[k];
            }
        }
        std::memcpy(out + ptrdiff_t(m) * B, lo, sizeof lo);
        std::memcpy(out + ptrdiff_t(half + m) * B, hi, sizeof hi);
    }
}

// y[j] = sum over t (with m = (j - t - 1 + T/2) / 2 whole) of
// l[t] * low[m] + h[t] * high[m]; the taps are taken from the last, which
// adds the contributions of m in rising order as the scattering sum does.
void SynthesizeBlock(const float* lowExt, const float* highExt, float* out, int32_t length, int32_t pad,
                     const float* low, const float* high, int32_t tapCount)
{
    for (int32_t j = 0; j < length; ++j) {
        float acc[B] = {};
        for (int32_t t = tapCount - 1; t >= 0; --t) {
            const int32_t twice = j - t - 1 + tapCount / 2;
            // Every second tap meets a whole m. With 4 taps and j = 0, t = 3 gives -2 (m = -1) and
            // t = 1 gives 0 (m = 0), while t = 2 and t = 0 are skipped. The test also works for
            // negative values, and the halving below is then exact.
            if (twice % 2 != 0)
                continue;
            const ptrdiff_t at = ptrdiff_t(twice / 2 + pad) * B;
            const float* lo = lowExt + at;
            const float* hi = highExt + at;
            const float l = low[t];
            const float h = high[t];
            for (int32_t k = 0; k < B; ++k)
                acc[k] += l * lo[k] + h * hi[k];
        }
        std::memcpy(out + ptrdiff_t(j) * B, acc, sizeof acc);
    }
}

// The scratch plane holds at least (w/2) x h and the reduced one (w/2) x (h/2).
bool PyramidPassFits(const CPlane& full, const CPlane& scratch, const CPlane& reduced)
{
    const int32_t w = full.Width(), h = full.Height();
    return scratch.Width() >= w / 2 && scratch.Height() >= h && reduced.Width() >= w / 2 && reduced.Height() >= h / 2;
}

}  // namespace

CFilter::CFilter() = default;

CFilter::~CFilter() = default;

// A copy takes over the pool alone. The progress receiver, the counters and the scratch memory
// stay with the other filter, so the two do not disturb each other's passes.
CFilter::CFilter(const CFilter& other) : CRefTarget(), m_Pool(other.m_Pool) {}

// The buffer only grows and is not cleared. A larger request discards the old contents and
// invalidates earlier pointers, so FilterBlock asks once for the sum of its parts.
float* CFilter::SCRATCH::Reserve(size_t samples)
{
    if (samples > capacity) {
        buffer.reset();
        buffer.reset(new float[samples]);
        capacity = samples;
    }
    return buffer.get();
}

void CFilter::BeginPass(int32_t width, int32_t height)
{
    m_LinesDone = 0;
    m_Calls = 0;
    m_Every = 1;
    if (!m_Progress || width + height <= 0)
        return;
    const float every = std::ceil(static_cast<float>(m_Progress->GetTotal()) / static_cast<float>(width + height));
    // A total of 2500 over 640 + 360 lines gives 2.5, rounded up to a report on every third line.
    // The bounds keep the value within int32_t and at 1 or more, since CountLines takes a
    // remainder by it.
    m_Every = every >= 1.0f && every < 1e9f ? static_cast<int32_t>(every) : 1;
}

bool CFilter::CountLines(int32_t lines)
{
    if (!m_Progress)
        return true;
    for (int32_t i = 0; i < lines; ++i) {
        if (++m_LinesDone % m_Every == 0 && !m_Progress->Progress(++m_Calls))
            return false;
    }
    return true;
}

void CFilter::Gather(const LINES& lines, int32_t firstLine, int32_t lanes, int32_t start, int32_t period, int32_t pad,
                     int32_t extent, float* block, SCRATCH& scratch)
{
    std::vector<ptrdiff_t>& index = scratch.index;
    if (index.size() < size_t(extent))
        index.resize(extent);
    // The offsets are worked out once for all lines of the block. With period 8 and pad 2, k = 0
    // and 1 map to samples 6 and 7, and k = 2 and 10 both to sample 0. start shifts the whole
    // cycle, which is how the high half of a line is read.
    for (int32_t k = 0; k < extent; ++k)
        index[k] = (start + Wrap(k - pad, period)) * lines.sampleStep;
    const float* base = lines.first + firstLine * lines.lineStep;
    // The short run copies B columns at once, so a narrower last block must take the general path
    // or it would read beyond its lines.
    if (lines.lineStep == 1 && lanes == B) {
        // Neighbouring columns: each sample of the block is one short run.
        for (int32_t k = 0; k < extent; ++k)
            std::memcpy(block + ptrdiff_t(k) * B, base + index[k], sizeof(float) * B);
        return;
    }
    // Lines far apart (rows): a few samples of every line at a time, so that
    // the block's part being filled stays in the cache for all its lines.
    for (int32_t k0 = 0; k0 < extent; k0 += TileSamples) {
        const int32_t k1 = std::min(extent, k0 + TileSamples);
        for (int32_t l = 0; l < B; ++l) {
            float* to = block + l;
            // The kernels compute all B lanes, so missing lines are zeroed instead of keeping old
            // buffer contents. Scatter does not write them back.
            if (l >= lanes) {
                for (int32_t k = k0; k < k1; ++k)
                    to[ptrdiff_t(k) * B] = 0.0f;
                continue;
            }
            const float* line = base + l * lines.lineStep;
            for (int32_t k = k0; k < k1; ++k)
                to[ptrdiff_t(k) * B] = line[index[k]];
        }
    }
}

void CFilter::Scatter(const float* block, const LINES& lines, int32_t firstLine, int32_t lanes, int32_t count,
                      Store store)
{
    float* base = lines.first + firstLine * lines.lineStep;
    if (lines.lineStep == 1) {
        for (int32_t k = 0; k < count; ++k) {
            float* to = base + k * lines.sampleStep;
            const float* from = block + ptrdiff_t(k) * B;
            if (store == Store::Set)
                std::memcpy(to, from, sizeof(float) * size_t(lanes));
            else
                for (int32_t l = 0; l < lanes; ++l)
                    to[l] -= from[l];
        }
        return;
    }
    for (int32_t k0 = 0; k0 < count; k0 += TileSamples) {
        const int32_t k1 = std::min(count, k0 + TileSamples);
        for (int32_t l = 0; l < lanes; ++l) {
            float* line = base + l * lines.lineStep;
            const float* from = block + l;
            if (store == Store::Set)
                for (int32_t k = k0; k < k1; ++k)
                    line[k * lines.sampleStep] = from[ptrdiff_t(k) * B];
            else
                for (int32_t k = k0; k < k1; ++k)
                    line[k * lines.sampleStep] -= from[ptrdiff_t(k) * B];
        }
    }
}

void CFilter::FilterBlock(Op op, const LINES& source, const LINES& destination, Store store, int32_t firstLine,
                          int32_t lanes, int32_t length, const float* const taps[2], int32_t tapCount,
                          SCRATCH& scratch)
{
    // Input and output share one reservation, with the output behind the input, and Scatter runs
    // last; filtering in place relies on that order.
    const int32_t n = length;
    const int32_t half = n / 2;
    const int32_t r = tapCount / 2;
    int32_t written = n;
    float* out = nullptr;
    switch (op) {
    case Op::Reduce: {
        // For n = 8 and 4 taps the input takes 12 samples and the output 4. Just those 4 are
        // stored, so the second half of a line filtered in place keeps its old values.
        const int32_t extent = n + tapCount;
        float* ext = scratch.Reserve(size_t(extent + half) * B);
        out = ext + ptrdiff_t(extent) * B;
        Gather(source, firstLine, lanes, 0, n, r, extent, ext, scratch);
        ReduceBlock(ext, out, half, taps[0], tapCount);
        written = half;
        break;
    }
    case Op::Expand: {
        // The input is the first half of the line, but an odd n needs one more position than the
        // period has: n = 5 uses m = 0, 1 and 2 with period 2, so the third wraps to sample 0.
        const int32_t extent = (n + 1) / 2 + tapCount;
        float* ext = scratch.Reserve(size_t(extent + n) * B);
        out = ext + ptrdiff_t(extent) * B;
        Gather(source, firstLine, lanes, 0, half, r, extent, ext, scratch);
        ExpandBlock(ext, out, n, taps[0], tapCount);
        break;
    }
    case Op::Analyze: {
        const int32_t extent = n + 2 * tapCount;
        float* ext = scratch.Reserve(size_t(extent + n) * B);
        out = ext + ptrdiff_t(extent) * B;
        Gather(source, firstLine, lanes, 0, n, tapCount, extent, ext, scratch);
        AnalyzeBlock(ext, out, n, tapCount, taps[0], taps[1], tapCount);
        break;
    }
    case Op::Synthesize: {
        const int32_t extent = half + 2 * tapCount;
        float* lowExt = scratch.Reserve(size_t(2 * extent + n) * B);
        float* highExt = lowExt + ptrdiff_t(extent) * B;
        out = highExt + ptrdiff_t(extent) * B;
        Gather(source, firstLine, lanes, 0, half, tapCount, extent, lowExt, scratch);
        // The two bands are wrapped separately, each with period n / 2, so that neither runs into
        // the other at its borders.
        Gather(source, firstLine, lanes, half, half, tapCount, extent, highExt, scratch);
        SynthesizeBlock(lowExt, highExt, out, n, tapCount, taps[0], taps[1], tapCount);
        break;
    }
    }
    Scatter(out, destination, firstLine, lanes, written, store);
}

void CFilter::FilterBlocks(Op op, const LINES& source, const LINES& destination, Store store, int32_t count,
                           int32_t length, const float* const taps[2], int32_t tapCount, int32_t from, int32_t to,
                           SCRATCH& scratch)
{
    // Blocks cover separate lines, so threads can work on different ranges as long as each brings
    // its own scratch. With count = 2B + 3 the third block gets 3 lanes.
    for (int32_t block = from; block < to; ++block) {
        const int32_t first = block * B;
        FilterBlock(op, source, destination, store, first, std::min(B, count - first), length, taps, tapCount,
                    scratch);
    }
}

int32_t CFilter::RunLines(Op op, const LINES& source, const LINES& destination, Store store, int32_t count,
                          int32_t length, const float* const taps[2], int32_t tapCount)
{
    // The two bands need equal lengths, so the last sample of an odd line stays untouched.
    if (op == Op::Analyze || op == Op::Synthesize)
        length &= ~1;
    // Without taps, or with lines under 2 samples, nothing is filtered, yet the loop below still
    // counts the lines so that progress advances as usual.
    const bool filter = tapCount > 0 && length >= 2;
    const int32_t blocks = (count + B - 1) / B;
    // On a pool, the blocks go to the threads in groups between two progress
    // counts; without a receiver, all in one group.
    const bool pooled = m_Pool && m_Pool->Helpers() > 0;
    // With 3 helpers and a receiver a group is (3 + 1) * 8 = 32 blocks. Larger groups would make a
    // requested stop take effect later.
    const int32_t group = !pooled ? 1 : m_Progress ? (m_Pool->Helpers() + 1) * BlocksPerThread : std::max(blocks, 1);
    for (int32_t first = 0; first < blocks; first += group) {
        const int32_t end = std::min(blocks, first + group);
        if (filter && group == 1)
            FilterBlocks(op, source, destination, store, count, length, taps, tapCount, first, end, m_Scratch);
        else if (filter)
            m_Pool->Run(end - first, 1, [&](int32_t from, int32_t to) {
                // The pool's range starts at 0 within the group, so first is added back. t_Scratch
                // is the buffer of the thread running the lambda, whereas m_Scratch would be
                // shared by them all.
                FilterBlocks(op, source, destination, store, count, length, taps, tapCount, first + from,
                             first + to, t_Scratch);
            });
        // The last block may be partial, so the lines are cut off at count. A stop comes after the
        // group was stored and leaves the destination partly filtered.
        if (!CountLines(std::min(count, end * B) - first * B))
            return FUSION_STOPPED;
    }
    return FUSION_OK;
}

// Rows then columns, or columns then rows, in place.
int32_t CFilter::RunPlane(Op op, const CPlane& plane, bool columnsFirst, int32_t columnCount,
                          const float* const columnTaps[2], const float* const rowTaps[2], int32_t taps)
{
    BeginPass(plane.Width(), plane.Height());
    if (plane.IsEmpty())
        return FUSION_OK;
    const LINES rows = Rows(plane);
    const LINES columns = Columns(plane);
    auto runRows = [&] { return RunLines(op, rows, rows, Store::Set, plane.Height(), plane.Width(), rowTaps, taps); };
    auto runColumns = [&] {
        return RunLines(op, columns, columns, Store::Set, columnCount, plane.Height(), columnTaps, taps);
    };
    if (columnsFirst)
        return runColumns() != FUSION_OK ? FUSION_STOPPED : runRows();
    return runRows() != FUSION_OK ? FUSION_STOPPED : runColumns();
}

int32_t CFilter::Reduce(const CPlane& plane, const float* columnTaps, const float* rowTaps, int32_t taps)
{
    const float* columns[2] = {columnTaps, nullptr};
    const float* rows[2] = {rowTaps, nullptr};
    // The row pass leaves its results in the left half, so width / 2 columns remain to be
    // filtered: 640 x 480 ends as 320 x 240 in the top-left corner, with older samples around it.
    return RunPlane(Op::Reduce, plane, false, plane.Width() / 2, columns, rows, taps);
}

int32_t CFilter::Expand(const CPlane& plane, const float* columnTaps, const float* rowTaps, int32_t taps)
{
    const float* columns[2] = {columnTaps, nullptr};
    const float* rows[2] = {rowTaps, nullptr};
    // Columns go first because only the left half holds reduced samples until the rows are
    // expanded.
    return RunPlane(Op::Expand, plane, true, plane.Width() / 2, columns, rows, taps);
}

int32_t CFilter::Analyze(const CPlane& plane, const float* columnLow, const float* columnHigh, const float* rowLow,
                         const float* rowHigh, int32_t taps)
{
    const float* columns[2] = {columnLow, columnHigh};
    const float* rows[2] = {rowLow, rowHigh};
    return RunPlane(Op::Analyze, plane, false, plane.Width(), columns, rows, taps);
}

int32_t CFilter::Synthesize(const CPlane& plane, const float* columnLow, const float* columnHigh, const float* rowLow,
                            const float* rowHigh, int32_t taps)
{
    const float* columns[2] = {columnLow, columnHigh};
    const float* rows[2] = {rowLow, rowHigh};
    return RunPlane(Op::Synthesize, plane, true, plane.Width(), columns, rows, taps);
}

int32_t CFilter::ReduceInto(const CPlane& source, const CPlane& scratch, const CPlane& reduced,
                            const float* columnTaps, const float* rowTaps, int32_t taps)
{
    const int32_t w = source.Width(), h = source.Height();
    BeginPass(w, h);
    if (source.IsEmpty())
        return FUSION_OK;
    if (!PyramidPassFits(source, scratch, reduced))
        return FUSION_FAILED;
    const float* columns[2] = {columnTaps, nullptr};
    const float* rows[2] = {rowTaps, nullptr};
    if (RunLines(Op::Reduce, Rows(source), Rows(scratch), Store::Set, h, w, rows, taps) != FUSION_OK)
        return FUSION_STOPPED;
    return RunLines(Op::Reduce, Columns(scratch), Columns(reduced), Store::Set, w / 2, h, columns, taps);
}

int32_t CFilter::ExpandSubtract(const CPlane& reduced, const CPlane& scratch, const CPlane& destination,
                                const float* columnTaps, const float* rowTaps, int32_t taps)
{
    const int32_t w = destination.Width(), h = destination.Height();
    BeginPass(w, h);
    if (destination.IsEmpty())
        return FUSION_OK;
    if (!PyramidPassFits(destination, scratch, reduced))
        return FUSION_FAILED;
    const float* columns[2] = {columnTaps, nullptr};
    const float* rows[2] = {rowTaps, nullptr};
    if (RunLines(Op::Expand, Columns(reduced), Columns(scratch), Store::Set, w / 2, h, columns, taps) != FUSION_OK)
        return FUSION_STOPPED;
    // Just this last pass subtracts; the one before it overwrites scratch. If reduced was made
    // from destination by ReduceInto, what remains is the difference between the plane and its
    // smoothed copy.
    return RunLines(Op::Expand, Rows(scratch), Rows(destination), Store::Subtract, h, w, rows, taps);
}

}  // namespace FUSION

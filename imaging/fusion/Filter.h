#pragma once
// Line filtering of the fusion engines: the reduce and expand passes of the
// Laplacian pyramid and one level of the separable wavelet transform and its
// inverse. Every pass works in place on a plane; lines are periodic (a line
// wraps around at both ends). Sums are single precision, in tap order from 0.
//
// Lines are filtered a block of neighbouring lines at a time: the block is
// gathered, with its periodic ends, into the filter's one reusable buffer,
// filtered there across all its lines at once and written back. Each sample's
// sum is the same as when the lines were filtered one by one.
//
// With a band pool the blocks of a pass run on its threads, each thread with
// a block buffer of its own; a block reads and writes only its own lines, so
// the samples are the same for any number of threads. Progress is counted on
// the calling thread, in the order of the blocks, after each group of
// blocks the threads have finished: the receiver sees the same calls, and a
// stop ends the pass after the group in hand.
#include <cstddef>
#include <memory>
#include <vector>

#include "imaging/BandPool.h"
#include "imaging/fusion/Plane.h"
#include "imaging/fusion/ProgressCallback.h"

namespace FUSION {

class CFilter : public CRefTarget {
public:
    // Lines filtered together.
    static constexpr int32_t BlockLines = 32;

    CFilter();
    ~CFilter() override;
    // A copy is a new filter on the same pool with its own (empty) buffer and
    // no progress.
    CFilter(const CFilter&);
    CFilter& operator=(const CFilter&) = delete;

    // Reduce: every row is reduced (its first w/2 samples then hold the
    // result), then every column of the left half, so the top-left
    // (w/2) x (h/2) block holds the reduced plane:
    //   out[i] = sum_t taps[t] * x[(2i - T/2 + t) mod N].
    // Returns 0, or 1 when the progress receiver stopped the pass.
    int32_t Reduce(const CPlane& plane, const float* columnTaps, const float* rowTaps, int32_t taps);
    // Expand: the top-left (w/2) x (h/2) block is expanded, columns of the
    // left half first, then every row, so the whole plane holds the result:
    //   out[2m] = out[2m + 1] = sum_t taps[t] * x[(m - T/2 + t) mod (N/2)].
    int32_t Expand(const CPlane& plane, const float* columnTaps, const float* rowTaps, int32_t taps);
    // One level of the wavelet transform: rows with the row filters, then all
    // columns with the column filters; a line becomes its lowpass half
    // followed by its highpass half:
    //   low[m] = sum_t l[t] * x[(2m - t + T/2) mod N], high[m] alike with h.
    int32_t Analyze(const CPlane& plane, const float* columnLow, const float* columnHigh, const float* rowLow,
                    const float* rowHigh, int32_t taps);
    // Its inverse: columns first, then rows; every low[m] and high[m] adds
    // l[t] * low[m] + h[t] * high[m] to y[(2m + t + 1 - T/2) mod N].
    int32_t Synthesize(const CPlane& plane, const float* columnLow, const float* columnHigh, const float* rowLow,
                       const float* rowHigh, int32_t taps);

    // Out-of-place forms of the two pyramid passes, with the same sums: the
    // source's reduced plane into reduced ((w/2) x (h/2)), the source left as
    // it was; and destination (w x h) minus the expansion of reduced. Both go
    // through scratch, at least (w/2) x h. 4 when scratch or reduced is too
    // small.
    int32_t ReduceInto(const CPlane& source, const CPlane& scratch, const CPlane& reduced, const float* columnTaps,
                       const float* rowTaps, int32_t taps);
    int32_t ExpandSubtract(const CPlane& reduced, const CPlane& scratch, const CPlane& destination,
                           const float* columnTaps, const float* rowTaps, int32_t taps);

    // The adapter that counts lines (none: no progress).
    void SetProgress(const CRef<CProgressCallback>& progress) { m_Progress = progress; }
    const CRef<CProgressCallback>& GetProgress() const { return m_Progress; }
    // The pool the passes run on (none: the calling thread alone).
    void SetPool(CBandPool* pool) { m_Pool = pool; }
    CBandPool* GetPool() const { return m_Pool; }
    // Samples the calling thread's buffer holds; it grows to the longest
    // block and never shrinks.
    size_t GetCapacity() const { return m_Scratch.capacity; }

    // A block buffer and the sample offsets of its periodic ends.
    struct SCRATCH {
        std::unique_ptr<float[]> buffer;
        size_t capacity = 0;
        std::vector<ptrdiff_t> index;
        float* Reserve(size_t samples);
    };

private:
    enum class Op { Reduce, Expand, Analyze, Synthesize };
    // How a filtered line is written: over the destination, or subtracted
    // from it.
    enum class Store { Set, Subtract };

    // Parallel lines of a plane: line i starts at first + i * lineStep and its
    // samples are sampleStep apart.
    struct LINES {
        float* first;
        ptrdiff_t sampleStep;
        ptrdiff_t lineStep;
    };
    static LINES Rows(const CPlane& plane) { return {plane.Row(0), 1, plane.Step()}; }
    static LINES Columns(const CPlane& plane) { return {plane.Row(0), plane.Step(), 1}; }

    // Filters count lines of length samples (the length of the longer side of
    // the operation: the line reduced, or the line expanded to).
    int32_t RunLines(Op op, const LINES& source, const LINES& destination, Store store, int32_t count,
                     int32_t length, const float* const taps[2], int32_t tapCount);
    // Filters the blocks [from, to) of a pass with scratch.
    static void FilterBlocks(Op op, const LINES& source, const LINES& destination, Store store, int32_t count,
                             int32_t length, const float* const taps[2], int32_t tapCount, int32_t from, int32_t to,
                             SCRATCH& scratch);
    static void FilterBlock(Op op, const LINES& source, const LINES& destination, Store store, int32_t firstLine,
                            int32_t lanes, int32_t length, const float* const taps[2], int32_t tapCount,
                            SCRATCH& scratch);
    static void Gather(const LINES& lines, int32_t firstLine, int32_t lanes, int32_t start, int32_t period,
                       int32_t pad, int32_t extent, float* block, SCRATCH& scratch);
    static void Scatter(const float* block, const LINES& lines, int32_t firstLine, int32_t lanes, int32_t count,
                        Store store);
    int32_t RunPlane(Op op, const CPlane& plane, bool columnsFirst, int32_t columnCount,
                     const float* const columnTaps[2], const float* const rowTaps[2], int32_t taps);
    void BeginPass(int32_t width, int32_t height);
    bool CountLines(int32_t lines);

    CRef<CProgressCallback> m_Progress;
    CBandPool* m_Pool = nullptr;
    SCRATCH m_Scratch;  // the calling thread's
    // Progress of the running pass.
    int32_t m_Every = 1;
    int32_t m_LinesDone = 0;
    int32_t m_Calls = 0;
};

}  // namespace FUSION

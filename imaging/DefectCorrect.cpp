#include "imaging/DefectCorrect.h"

#include "imaging/CpuInfo.h"
#include "imaging/kernels/DefectSpanKernels.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>
#include <thread>

namespace {

// The ROI of one frame as samples of type T; (x, y) relative to the ROI.
template <class T>
class CRoiSamples {
public:
    explicit CRoiSamples(const IMGDESC& d)
        : m_First(ImgRow(d, d.roi.top) + int64_t(d.roi.left) * sizeof(T)), m_Stride(d.stride)
    {
    }
    T& At(int32_t x, int32_t y) const { return reinterpret_cast<T*>(m_First + int64_t(y) * m_Stride)[x]; }
    // Sum of the four neighbours at distance d, shifted right by 2.
    int32_t Mean(int32_t x, int32_t y, int32_t d) const
    {
        return (int32_t(At(x - d, y)) + At(x + d, y) + At(x, y - d) + At(x, y + d)) >> 2;
    }

private:
    uint8_t* m_First;
    int64_t m_Stride;
};

struct DefectRun {
    int32_t width, height;  // of the ROI
    int32_t d;              // neighbour distance
    int64_t threshold;
    int32_t cpuFeatures;
};

// Keeps a position; a list that cannot grow keeps what it holds.
void Record(IMGCORRPARAM& block, int32_t x, int32_t y)
{
    try {
        block.defects.push_back(POINT{x, y});
    } catch (const std::bad_alloc&) {
    }
}

// ---- detection ---------------------------------------------------------------
//
// A pixel's left neighbour is the value the scan just left there, its upper
// neighbour is final, and its right and lower ones are not yet touched. So
// for each span of a row the sum S of those three and the range of left
// values that keep the pixel are worked out first (loops without
// dependences), and the d chains of the span (the columns of each residue
// mod d) then only compare and pick:
//   |p - m| >= T with m = (S + l) >> 2  <=>  l lies outside
//   [4 (p - T + 1) - S, 4 (p + T) - S), a range 8 T - 4 wide.
//
// Most frames have few defects, so each span is first tested as if none of
// its pixels were replaced, every left neighbour as it stands (a loop
// without dependences; the columns before the span are final already).
// When that test replaces nothing, neither do the chains: the first d
// pixels were tested with their true left neighbours and keep their
// values, so each next one was too. Only the other spans run the chains.

// One row of the pass.
template <class T, int D>
struct ROWSCAN {
    const T* above;
    T* row;
    const T* below;
    int32_t y;
};

struct PASSLIMITS {
    int32_t threshold;   // held to 0 .. the largest sample + 1
    uint32_t keepWidth;  // 8 T - 4, 0 when every pixel is replaced
    int32_t from, to;    // columns tested
    bool avx2;
};

template <class T>
PASSLIMITS Limits(const DefectRun& run, int32_t d)
{
    constexpr int32_t kLargest = int32_t((1u << (8 * sizeof(T))) - 1);
    // Beyond the samples' range the test is settled: |p - m| never exceeds
    // the largest sample, and every difference is at least 0.
    const int32_t threshold = int32_t(std::clamp<int64_t>(run.threshold, 0, kLargest + 1));
    return {threshold, threshold > 0 ? uint32_t(8 * threshold - 4) : 0u, d, run.width - d,
            (run.cpuFeatures & CPU_AVX2) != 0};
}

template <class T, int D>
ROWSCAN<T, D> BeginRow(const CRoiSamples<T>& px, int32_t y)
{
    return {&px.At(0, y - D), &px.At(0, y), &px.At(0, y + D), y};
}

constexpr int32_t kSpanColumns = 64;

// The test of columns [x0, x1) with every left neighbour as it stands.
template <class T, int D>
bool AnyReplaced(const ROWSCAN<T, D>& scan, const PASSLIMITS& limits, int32_t x0, int32_t x1)
{
    if constexpr (sizeof(T) == 1)
        return (limits.avx2 ? DefectSpanAny8Avx2 : DefectSpanAny8Plain)(scan.above, scan.row, scan.below, D,
                                                                        limits.threshold, x0, x1);
    else
        return DefectSpanAny16Plain(scan.above, scan.row, scan.below, D, limits.threshold, x0, x1);
}

// The exact chains over columns [x0, x1), at most kSpanColumns, every
// column before x0 final. Arithmetic rather than branches: on noisy frames
// the outcome is a coin toss. Returns the number of pixels replaced.
template <class T, int D, bool kRecord>
int64_t ScanSpan(const ROWSCAN<T, D>& scan, const PASSLIMITS& limits, int32_t x0, int32_t x1, IMGCORRPARAM& block)
{
    T* row = scan.row;
    int32_t sums[kSpanColumns];
    int32_t keepFrom[kSpanColumns];
    for (int32_t x = x0; x < x1; ++x) {
        const int32_t sum = int32_t(scan.above[x]) + int32_t(row[x + D]) + int32_t(scan.below[x]);
        sums[x - x0] = sum;
        keepFrom[x - x0] = 4 * (int32_t(row[x]) - limits.threshold + 1) - sum;
    }
    int32_t left[D];
    int32_t replaced[D] = {};
    for (int32_t k = 0; k < D; ++k)
        left[k] = row[x0 - D + k];
    for (int32_t x = x0; x < x1; x += D) {
        for (int32_t k = 0; k < D; ++k) {
            const int32_t i = x + k;
            if (D > 1 && i >= x1)
                break;
            // 0 or 1, and a mask of it: the compiler turns a choice into a
            // branch.
            const int32_t replace = uint32_t(left[k] - keepFrom[i - x0]) >= limits.keepWidth ? 1 : 0;
            const int32_t value = row[i];
            const int32_t mean = (sums[i - x0] + left[k]) >> 2;
            left[k] = value + ((mean - value) & -replace);
            replaced[k] += replace;
            if (kRecord && replace)
                Record(block, i, scan.y);
        }
        for (int32_t k = 0; k < D && x + k < x1; ++k)
            row[x + k] = T(left[k]);
    }
    int64_t total = 0;
    for (int32_t k = 0; k < D; ++k)
        total += replaced[k];
    return total;
}

// Columns [x0, x1) of a row, every column before x0 final and every one
// from x1 on untouched.
template <class T, int D, bool kRecord>
int64_t ScanRow(const ROWSCAN<T, D>& scan, const PASSLIMITS& limits, int32_t x0, int32_t x1, IMGCORRPARAM& block)
{
    int64_t replaced = 0;
    // After a span with defects the next one likely has some too (noisy
    // frames): it runs the chains without the test.
    bool likely = false;
    for (int32_t s0 = x0; s0 < x1; s0 += kSpanColumns) {
        const int32_t s1 = std::min(x1, s0 + kSpanColumns);
        const bool chains = likely || AnyReplaced<T, D>(scan, limits, s0, s1);
        const int64_t found = chains ? ScanSpan<T, D, kRecord>(scan, limits, s0, s1, block) : 0;
        likely = found > 0;
        replaced += found;
    }
    return replaced;
}

// The whole pass in scan order on the calling thread, recording.
template <class T, int D>
int64_t DetectAndRecord(const CRoiSamples<T>& px, const DefectRun& run, IMGCORRPARAM& block)
{
    const PASSLIMITS limits = Limits<T>(run, D);
    int64_t replaced = 0;
    for (int32_t y = D; y < run.height - D; ++y)
        replaced += ScanRow<T, D, true>(BeginRow<T, D>(px, y), limits, limits.from, limits.to, block);
    return replaced;
}

// ---- strips ------------------------------------------------------------------
//
// A pixel reads the final row d above it only in its own column, its left
// neighbours in its own row, and the untouched pixels right of and below
// it. So the columns split into strips that run at once as a wavefront: a
// strip scans its rows in order, and a row only once the strip on its left
// has finished that row (its left neighbours are final then, and the strip
// on its right has not yet touched it).

// Columns below this many a strip are not worth a thread.
constexpr int32_t kMinStripColumns = 512;
// Strips of one pass at most: their progress lives on the stack, so a pass
// costs no allocation.
constexpr int32_t kMaxStrips = 64;

struct alignas(64) STRIPPROGRESS {
    std::atomic<int32_t> rowsDone{0};
};

class CStripWave {
public:
    CStripWave(int32_t from, int32_t to, int32_t strips) : m_From(from), m_To(to), m_Strips(strips) {}

    int32_t Strips() const { return m_Strips; }
    int32_t Left(int32_t strip) const { return m_From + int32_t(int64_t(m_To - m_From) * strip / Strips()); }
    int32_t Right(int32_t strip) const { return Left(strip + 1); }

    // Waits until the strip on the left has finished row `rows - 1`.
    void WaitForLeft(int32_t strip, int32_t rows) const
    {
        if (strip == 0)
            return;
        const std::atomic<int32_t>& done = m_Progress[size_t(strip - 1)].rowsDone;
        for (int32_t spins = 0; done.load(std::memory_order_acquire) < rows; ++spins)
            if (spins > 64)
                std::this_thread::yield();
    }
    void Finished(int32_t strip, int32_t rows)
    {
        m_Progress[size_t(strip)].rowsDone.store(rows, std::memory_order_release);
    }

private:
    int32_t m_From, m_To;
    int32_t m_Strips;
    STRIPPROGRESS m_Progress[kMaxStrips];
};

// The pass in strips on the pool's threads. A thread given several strips
// scans them row by row, left to right, so it never waits for itself; the
// pool hands the strips out in order, so the strip a thread waits for has
// been taken by a thread that runs it.
template <class T, int D>
int64_t DetectInStrips(const CRoiSamples<T>& px, const DefectRun& run, IMGCORRPARAM& block, CBandPool* pool)
{
    const PASSLIMITS limits = Limits<T>(run, D);
    const int32_t threads = pool ? pool->Helpers() + 1 : 1;
    const int32_t strips = std::clamp((limits.to - limits.from) / kMinStripColumns, 1, std::min(threads, kMaxStrips));
    CStripWave wave(limits.from, limits.to, strips);
    std::atomic<int64_t> total{0};
    RunBands(pool, strips, 1, [&](int32_t first, int32_t end) {
        int64_t replaced = 0;
        for (int32_t y = D; y < run.height - D; ++y) {
            const ROWSCAN<T, D> scan = BeginRow<T, D>(px, y);
            const int32_t rows = y - D + 1;
            wave.WaitForLeft(first, rows);
            for (int32_t strip = first; strip < end; ++strip) {
                replaced += ScanRow<T, D, false>(scan, limits, wave.Left(strip), wave.Right(strip), block);
                wave.Finished(strip, rows);
            }
        }
        total.fetch_add(replaced);
    });
    return total.load();
}

template <class T, int D>
void Detect(const CRoiSamples<T>& px, const DefectRun& run, IMGCORRPARAM& block, bool record, CBandPool* pool)
{
    if (run.width - 2 * D <= 0 || run.height - 2 * D <= 0)
        return;
    // The list keeps the scan order: one thread.
    const int64_t replaced =
        record ? DetectAndRecord<T, D>(px, run, block) : DetectInStrips<T, D>(px, run, block, pool);
    block.count = int32_t(std::min<int64_t>(int64_t(block.count) + replaced, INT32_MAX));
}

// Replays the recorded positions. A position that does not lie at least d
// pixels inside this ROI (a list recorded on another ROI) is skipped, since
// its neighbours would lie outside the image.
template <class T>
void Replay(const CRoiSamples<T>& px, const DefectRun& run, const IMGCORRPARAM& block)
{
    for (const POINT& p : block.defects) {
        if (p.x < run.d || p.y < run.d || p.x >= run.width - run.d || p.y >= run.height - run.d)
            continue;
        px.At(p.x, p.y) = T(px.Mean(p.x, p.y, run.d));
    }
}

template <class T>
void Correct(const IMGDESC& d, const DefectRun& run, IMGCORRPARAM& block, CBandPool* pool)
{
    const CRoiSamples<T> px(d);
    if (block.listMode == DEFECT_LIST_REPLAY) {
        Replay(px, run, block);
        return;
    }
    const bool record = block.listMode == DEFECT_LIST_RECORD;
    if (record)
        block.defects.clear();
    if (run.d == 2)
        Detect<T, 2>(px, run, block, record, pool);
    else
        Detect<T, 1>(px, run, block, record, pool);
}

}  // namespace

IMGRESULT ImgCorrectDefects(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgCorrectDefectsFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgCorrectDefectsFor(int32_t cpuFeatures, IMGDESC* dst, IMGDESC* src, IMGPARAM* param, CBandPool* pool)
{
    // The source must be given and pass the size test, but is neither
    // checked nor read: steps 1 and 2 for it here, the rest as usual.
    if (!dst || !src || !param)
        return IMG_ERR_NULL;
    if (dst->size >= IMGDESC_SIZE && src->size < IMGDESC_SIZE)
        return IMG_ERR_SIZE;
    bool useDefaults = false;
    const IMGCALL call{dst, nullptr, param, ImgSource::None, IMGPARAM_CORRECT, IMGPARAM_CORRECT_SIZE};
    if (IMGRESULT r = ImgCheckCall(call, &useDefaults); r != IMG_OK)
        return r;
    IMGCORRPARAM local;
    // The operation reports through the caller's block (count, defects).
    IMGCORRPARAM* block = useDefaults ? &local : reinterpret_cast<IMGCORRPARAM*>(param);
    const int32_t bitCount = dst->bitCount;
    if (bitCount != 8 && bitCount != 16)
        return IMG_ERR_FORMAT;
    DefectRun run{ImgRoiWidth(*dst), ImgRoiHeight(*dst), 1, block->threshold, cpuFeatures};
    if (bitCount == 8) {
        run.d = block->bayerNeighbours8 || block->bayerNeighbours ? 2 : 1;
        Correct<uint8_t>(*dst, run, *block, pool);
    } else {
        run.d = block->bayerNeighbours ? 2 : 1;
        run.threshold = int64_t(block->threshold) * (block->thresholdScale ? 256 : 16);
        Correct<uint16_t>(*dst, run, *block, pool);
    }
    return IMG_OK;
}

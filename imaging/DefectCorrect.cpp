#include "imaging/DefectCorrect.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <new>
#include <vector>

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
// for each run of a row the sum S of those three and the range of left
// values that keep the pixel are worked out first (loops without
// dependences), and the d chains of the row (the columns of each residue
// mod d) then only compare and pick:
//   |p - m| >= T with m = (S + l) >> 2  <=>  l lies outside
//   [4 (p - T + 1) - S, 4 (p + T) - S), a range 8 T - 4 wide.
//
// Row y needs row y - d final and row y + d untouched, and reads no other
// row: the rows of each residue mod d form one chain.

// One row of the pass: its samples and working rows, and the chains' left
// values carried from run to run.
template <class T, int D>
struct ROWSCAN {
    const T* above;
    T* row;
    const T* below;
    int32_t* sums;
    int32_t* keepFrom;
    int32_t y;
    int32_t left[D];
};

struct PASSLIMITS {
    int32_t threshold;   // held to 0 .. the largest sample + 1
    uint32_t keepWidth;  // 8 T - 4, 0 when every pixel is replaced
    int32_t from, to;    // columns tested
};

template <class T>
PASSLIMITS Limits(const DefectRun& run, int32_t d)
{
    constexpr int32_t kLargest = int32_t((1u << (8 * sizeof(T))) - 1);
    // Beyond the samples' range the test is settled: |p - m| never exceeds
    // the largest sample, and every difference is at least 0.
    const int32_t threshold = int32_t(std::clamp<int64_t>(run.threshold, 0, kLargest + 1));
    return {threshold, threshold > 0 ? uint32_t(8 * threshold - 4) : 0u, d, run.width - d};
}

template <class T, int D>
ROWSCAN<T, D> BeginRow(const CRoiSamples<T>& px, const PASSLIMITS& limits, int32_t y, std::vector<int32_t>& work)
{
    ROWSCAN<T, D> scan{&px.At(0, y - D), &px.At(0, y), &px.At(0, y + D), work.data(),
                       work.data() + work.size() / 2, y, {}};
    for (int32_t k = 0; k < D; ++k)
        scan.left[k] = scan.row[limits.from - D + k];
    return scan;
}

// Tests columns [x0, x1) of a row; x0 - from is a multiple of D. Arithmetic
// rather than branches: on noisy frames the outcome is a coin toss. Returns
// the number of pixels replaced.
template <class T, int D, bool kRecord>
int64_t ScanRun(ROWSCAN<T, D>& scan, const PASSLIMITS& limits, int32_t x0, int32_t x1, IMGCORRPARAM& block)
{
    T* row = scan.row;
    int32_t* __restrict sums = scan.sums;
    int32_t* __restrict keepFrom = scan.keepFrom;
    for (int32_t x = x0; x < x1; ++x) {
        const int32_t sum = int32_t(scan.above[x]) + int32_t(row[x + D]) + int32_t(scan.below[x]);
        sums[x] = sum;
        keepFrom[x] = 4 * (int32_t(row[x]) - limits.threshold + 1) - sum;
    }
    int32_t left[D];
    int32_t replaced[D] = {};
    for (int32_t k = 0; k < D; ++k)
        left[k] = scan.left[k];
    for (int32_t x = x0; x < x1; x += D) {
        for (int32_t k = 0; k < D; ++k) {
            const int32_t i = x + k;
            if (D > 1 && i >= x1)
                break;
            // 0 or 1, and a mask of it: the compiler turns a choice into a
            // branch.
            const int32_t replace = uint32_t(left[k] - keepFrom[i]) >= limits.keepWidth ? 1 : 0;
            const int32_t value = row[i];
            const int32_t mean = (sums[i] + left[k]) >> 2;
            left[k] = value + ((mean - value) & -replace);
            replaced[k] += replace;
            if (kRecord && replace)
                Record(block, i, scan.y);
        }
        for (int32_t k = 0; k < D && x + k < x1; ++k)
            row[x + k] = T(left[k]);
    }
    int64_t total = 0;
    for (int32_t k = 0; k < D; ++k) {
        scan.left[k] = left[k];
        total += replaced[k];
    }
    return total;
}

// A whole row, in runs whose working rows stay in the first-level cache.
constexpr int32_t kRunColumns = 1024;  // even: each chain keeps its columns from run to run

template <class T, int D, bool kRecord>
int64_t ScanRow(ROWSCAN<T, D>& scan, const PASSLIMITS& limits, IMGCORRPARAM& block)
{
    int64_t replaced = 0;
    for (int32_t x0 = limits.from; x0 < limits.to; x0 += kRunColumns)
        replaced += ScanRun<T, D, kRecord>(scan, limits, x0, std::min(limits.to, x0 + kRunColumns), block);
    return replaced;
}

// The whole pass in scan order on the calling thread, recording.
template <class T, int D>
int64_t DetectAndRecord(const CRoiSamples<T>& px, const DefectRun& run, IMGCORRPARAM& block)
{
    const PASSLIMITS limits = Limits<T>(run, D);
    std::vector<int32_t> work(2 * size_t(run.width));
    int64_t replaced = 0;
    for (int32_t y = D; y < run.height - D; ++y) {
        ROWSCAN<T, D> scan = BeginRow<T, D>(px, limits, y, work);
        replaced += ScanRow<T, D, true>(scan, limits, block);
    }
    return replaced;
}

// The pass in bands on pool: the rows of each residue mod d read only each
// other, so each residue is one band, scanned in order.
template <class T, int D>
int64_t DetectInBands(const CRoiSamples<T>& px, const DefectRun& run, IMGCORRPARAM& block, CBandPool* pool)
{
    const PASSLIMITS limits = Limits<T>(run, D);
    std::atomic<int64_t> total{0};
    RunBands(pool, D, 1, [&](int32_t first, int32_t end) {
        std::vector<int32_t> work(2 * size_t(run.width));
        int64_t replaced = 0;
        for (int32_t residue = first; residue < end; ++residue)
            for (int32_t y = D + residue; y < run.height - D; y += D) {
                ROWSCAN<T, D> scan = BeginRow<T, D>(px, limits, y, work);
                replaced += ScanRow<T, D, false>(scan, limits, block);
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
        record ? DetectAndRecord<T, D>(px, run, block) : DetectInBands<T, D>(px, run, block, pool);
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
    return ImgCorrectDefectsBands(nullptr, dst, src, param);
}

IMGRESULT ImgCorrectDefectsBands(CBandPool* pool, IMGDESC* dst, IMGDESC* src, IMGPARAM* param)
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
    DefectRun run{ImgRoiWidth(*dst), ImgRoiHeight(*dst), 1, block->threshold};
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

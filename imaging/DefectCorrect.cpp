#include "imaging/DefectCorrect.h"

#include <climits>
#include <cstdlib>
#include <new>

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

void CountOne(IMGCORRPARAM& block)
{
    if (block.count < INT32_MAX)
        ++block.count;
}

// Keeps a position; a list that cannot grow keeps what it holds.
void Record(IMGCORRPARAM& block, int32_t x, int32_t y)
{
    try {
        block.defects.push_back(POINT{x, y});
    } catch (const std::bad_alloc&) {
    }
}

template <class T>
void Detect(const CRoiSamples<T>& px, const DefectRun& run, IMGCORRPARAM& block, bool record)
{
    for (int32_t y = run.d; y < run.height - run.d; ++y) {
        for (int32_t x = run.d; x < run.width - run.d; ++x) {
            const int32_t m = px.Mean(x, y, run.d);
            T& p = px.At(x, y);
            if (std::llabs(int64_t(p) - m) < run.threshold)
                continue;
            p = T(m);
            CountOne(block);
            if (record)
                Record(block, x, y);
        }
    }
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
void Correct(const IMGDESC& d, const DefectRun& run, IMGCORRPARAM& block)
{
    const CRoiSamples<T> px(d);
    if (block.listMode == DEFECT_LIST_REPLAY) {
        Replay(px, run, block);
        return;
    }
    const bool record = block.listMode == DEFECT_LIST_RECORD;
    if (record)
        block.defects.clear();
    Detect(px, run, block, record);
}

}  // namespace

IMGRESULT ImgCorrectDefects(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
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
        Correct<uint8_t>(*dst, run, *block);
    } else {
        run.d = block->bayerNeighbours ? 2 : 1;
        run.threshold = int64_t(block->threshold) * (block->thresholdScale ? 256 : 16);
        Correct<uint16_t>(*dst, run, *block);
    }
    return IMG_OK;
}

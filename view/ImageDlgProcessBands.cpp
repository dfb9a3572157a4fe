// CImageDlg: the band pool of frame processing and the still buffers.
//
// A window with one or two workers gets large frames (more than 10,000,000
// pixels give one worker and three slots), which one thread cannot process
// at the camera's rate; their operations run in row bands on a small pool.
// Every operation gives the same pixels in bands as in one.
#include "view/ImageDlg.h"

#include "imaging/StreamCopy.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr int32_t kMaxBandedWorkers = 2;
constexpr int64_t kMinBandedPixels = 1000000;
constexpr int32_t kMaxHelpers = 3;
constexpr int32_t kMinCopyRows = 64;

// Helpers besides the worker: the cores left to the capture and display
// threads and the worker, at most kMaxHelpers.
int32_t HelperCount()
{
    const int32_t cores = int32_t(std::thread::hardware_concurrency());
    return std::clamp(cores - 3, 0, kMaxHelpers);
}

}  // namespace

CBandPool* CImageDlg::BandPoolFor(const CDibImage& image)
{
    if (m_WorkerCount > kMaxBandedWorkers || int64_t(image.m_Width) * image.m_Height < kMinBandedPixels)
        return nullptr;
    std::call_once(m_BandPoolOnce, [this] {
        if (const int32_t helpers = HelperCount(); helpers > 0)
            m_BandPool = std::make_unique<CBandPool>(CBandPool::Shared(), helpers);
    });
    return m_BandPool.get();
}

void CImageDlg::CopyToStill(const CDibImage& source, CDibImage& still, int32_t flip)
{
    const int32_t rows = std::min(source.m_Height, still.m_Height);
    const size_t bytes = size_t(std::min(source.m_Stride, still.m_Stride));
    RunBands(BandPoolFor(source), rows, kMinCopyRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y)
            CopyRowStreaming(still.Row(flip ? rows - 1 - y : y), source.Row(y), bytes);
        StreamCopyFence();
    });
}

#include "view/FrameProcessor.h"

#include "imaging/ApplyLut.h"
#include "imaging/CpuInfo.h"
#include "imaging/StreamCopy.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

// A window with one or two workers gets large frames (more than 10,000,000
// pixels give one worker and three slots), which one thread cannot process
// at the camera's rate; their operations run in row bands on a small pool.
// Every operation gives the same pixels in bands as in one.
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

CBandPool* CFrameProcessor::BandPoolFor(const CDibImage& image, int32_t workers)
{
    if (workers > kMaxBandedWorkers || int64_t(image.m_Width) * image.m_Height < kMinBandedPixels)
        return nullptr;
    std::call_once(m_BandPoolOnce, [this] {
        if (const int32_t helpers = HelperCount(); helpers > 0)
            m_BandPool = std::make_unique<CBandPool>(CBandPool::Shared(), helpers);
    });
    return m_BandPool.get();
}

void CFrameProcessor::CopyToStill(const CDibImage& source, CDibImage& still, int32_t flip, CBandPool* pool)
{
    const int32_t rows = std::min(source.m_Height, still.m_Height);
    const size_t bytes = size_t(std::min(source.m_Stride, still.m_Stride));
    RunBands(pool, rows, kMinCopyRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y)
            CopyRowStreaming(still.Row(flip ? rows - 1 - y : y), source.Row(y), bytes);
        StreamCopyFence();
    });
}

void CFrameProcessor::ApplyTones(const CCameraContext& camera, CDibImage& target, const RECT* area,
                                 const FRAMESETTINGS& settings, CBandPool* pool)
{
    const bool converterBox = camera.m_Kind == CAMKIND_CNV;
    IMGLUTPARAM block;
    InitImgLutParam(&block);
    block.dataBits = camera.GetSensorBitDepth();
    block.rightAligned = camera.IsJ5Kind() ? 0 : 1;
    block.gamma = settings.Gamma;
    block.lutGrey = settings.ToneTable8[0];
    block.lutRed = settings.ToneTable8[1];
    block.lutGreen = settings.ToneTable8[2];
    block.lutBlue = settings.ToneTable8[3];
    block.lut16 = settings.ToneTable10;
    block.contrast = settings.Contrast;
    block.sharpStrength = settings.Sharpness;
    block.brightness = settings.Brightness;
    const auto apply = [&](int32_t mode, const CDibImage* source) {
        block.mode = mode;
        const IMGDESC to = target.Describe(area);
        const IMGDESC from = source->Describe(area);
        ImgApplyLutFor(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&block), pool);
    };
    if (settings.Gamma != 100)
        apply(LUT_GAMMA, &target);
    if (settings.Contrast && !converterBox)
        apply(LUT_CONTRAST, &target);
    if (settings.Sharpness) {
        // Each thread keeps its copy of the frame for the next one.
        thread_local CDibImage copy;
        if ((copy.m_Width != target.m_Width || copy.m_Height != target.m_Height ||
             copy.m_BitCount != target.m_BitCount) &&
            !copy.CreateLike(target))
            return;
        std::memcpy(copy.m_pBits, target.m_pBits, target.ImageSize());
        apply(LUT_SHARPEN, &copy);
    }
    if (settings.Brightness && !converterBox)
        apply(LUT_BRIGHTNESS, &target);
}

// The multi-focus window's three steps at 5472 x 3648, 24-bit:
// - press: one press on the frame path, the engine holding the running
//   result (AddImage of the new frame, GetResult), against OpenCV fusing two
//   images on one thread (both decomposed into Laplacian pyramids of the
//   engine's depth, the detail of larger magnitude kept, the low bands
//   averaged, collapsed, back to 8 bits);
// - rebuild: the fusion worker's Reset and AddImage of the result, against
//   OpenCV decomposing one image;
// - picture: the 640 x 480 picture by ImgResize at its default parameters,
//   against cv::resize with INTER_AREA.
// Ours runs on the program's band pool, as the window does.
#include "bench/BenchFiles.h"
#include "bench/FusionReference.h"
#include "imaging/BandPool.h"
#include "imaging/DibImage.h"
#include "imaging/Resize.h"
#include "imaging/fusion/Fusion.h"
#include "imaging/fusion/FusionImage.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

constexpr int kWidth = 5472;
constexpr int kHeight = 3648;
constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 480;
constexpr int kMinLevelSize = 16;

// Two frames: the camera picture sharp in the top half, then in the bottom.
struct FRAMES {
    CDibImage sharpTop, sharpBottom;
    FRAMES()
    {
        const CDibImage picture = CameraPicture(kWidth, kHeight);
        const cv::Mat sharp(kHeight, kWidth, CV_8UC3, picture.m_pBits, size_t(picture.m_Stride));
        cv::Mat blurred;
        cv::GaussianBlur(sharp, blurred, cv::Size(0, 0), 4.0);
        CDibImage* frames[2] = {&sharpTop, &sharpBottom};
        for (int f = 0; f < 2; ++f) {
            frames[f]->CreateMemory(kWidth, kHeight, 24);
            cv::Mat frame(kHeight, kWidth, CV_8UC3, frames[f]->m_pBits, size_t(frames[f]->m_Stride));
            blurred.copyTo(frame);
            const cv::Range rows = f == 0 ? cv::Range(0, kHeight / 2) : cv::Range(kHeight / 2, kHeight);
            sharp.rowRange(rows).copyTo(frame.rowRange(rows));
        }
    }
};

const FRAMES& Frames()
{
    static const FRAMES frames;
    return frames;
}

cv::Mat View(const CDibImage& image)
{
    return cv::Mat(image.m_Height, image.m_Width, CV_8UC3, image.m_pBits, size_t(image.m_Stride));
}

// The engine's pyramid depth for the padded planes.
int Levels()
{
    return FUSION::CountLevels(int32_t(CFusionImage::PaddedSide(kWidth)), int32_t(CFusionImage::PaddedSide(kHeight)),
                               kMinLevelSize);
}

void BM_multifocus_press_ours(benchmark::State& state)
{
    const FRAMES& frames = Frames();
    CFusionImage fusion;
    fusion.SetPool(&CBandPool::Shared());
    fusion.SetSize(kWidth, kHeight);
    CDibImage result;
    result.CreateMemory(kWidth, kHeight, 24);
    for (auto _ : state) {
        state.PauseTiming();
        fusion.Reset();
        fusion.AddImage(24, frames.sharpTop.m_pBits);
        state.ResumeTiming();
        fusion.AddImage(24, frames.sharpBottom.m_pBits);
        fusion.GetResult(24, result.m_pBits);
        benchmark::DoNotOptimize(result.m_pBits);
    }
}

void BM_multifocus_rebuild_ours(benchmark::State& state)
{
    const FRAMES& frames = Frames();
    CFusionImage fusion;
    fusion.SetPool(&CBandPool::Shared());
    fusion.SetSize(kWidth, kHeight);
    for (auto _ : state) {
        fusion.Reset();
        fusion.AddImage(24, frames.sharpTop.m_pBits);
    }
}

void BM_multifocus_picture_ours(benchmark::State& state)
{
    const FRAMES& frames = Frames();
    CDibImage picture;
    picture.CreateMemory(kPictureWidth, kPictureHeight, 24);
    for (auto _ : state) {
        picture.ApplyOperation(ImgResize, &frames.sharpTop);
        benchmark::DoNotOptimize(picture.m_pBits);
    }
}

// ---- reference ----------------------------------------------------------------

// The three float planes of a 24-bit frame, each decomposed.
std::vector<PYRAMID> DecomposeFrame(const CDibImage& frame, int levels)
{
    const cv::Mat forward(3, 4, CV_32F, const_cast<float*>(kForward));
    cv::Mat planes;
    View(frame).convertTo(planes, CV_32FC3);
    cv::transform(planes, planes, forward);
    std::vector<cv::Mat> split;
    cv::split(planes, split);
    std::vector<PYRAMID> pyramids;
    for (const cv::Mat& plane : split)
        pyramids.push_back(Decompose(plane, levels));
    return pyramids;
}

void BM_multifocus_press_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    const FRAMES& frames = Frames();
    const int levels = Levels();
    const cv::Mat inverse(3, 4, CV_32F, const_cast<float*>(kInverse));
    for (auto _ : state) {
        std::vector<PYRAMID> running = DecomposeFrame(frames.sharpTop, levels);
        const std::vector<PYRAMID> added = DecomposeFrame(frames.sharpBottom, levels);
        std::vector<cv::Mat> fused(3);
        for (int p = 0; p < 3; ++p) {
            FuseInto(running[p], added[p]);
            fused[p] = Collapse(running[p], 2);
        }
        cv::Mat merged, result;
        cv::merge(fused, merged);
        cv::transform(merged, merged, inverse);
        merged.convertTo(result, CV_8UC3);
        benchmark::DoNotOptimize(result.data);
    }
}

void BM_multifocus_rebuild_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    const FRAMES& frames = Frames();
    const int levels = Levels();
    for (auto _ : state) {
        std::vector<PYRAMID> pyramids = DecomposeFrame(frames.sharpTop, levels);
        benchmark::DoNotOptimize(pyramids.data());
    }
}

void BM_multifocus_picture_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    const FRAMES& frames = Frames();
    cv::Mat picture;
    for (auto _ : state) {
        cv::resize(View(frames.sharpTop), picture, cv::Size(kPictureWidth, kPictureHeight), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(picture.data);
    }
}

}  // namespace

BENCHMARK(BM_multifocus_press_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_multifocus_press_ref)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_multifocus_rebuild_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_multifocus_rebuild_ref)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_multifocus_picture_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_multifocus_picture_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

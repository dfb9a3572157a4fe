// Resizing and blob labelling against OpenCV, one thread on both sides.
// The resize pairs scale a 3648 x 2736 frame to 1920 x 1080; the halving pairs
// take it to 1824 x 1368; the labelling pairs run on a 10-Mpixel mask.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

#include "imaging/Resize.h"

namespace {

constexpr int kSrcW = 3648, kSrcH = 2736;
constexpr int kDstW = 1920, kDstH = 1080;

// A frame with smooth structure and some noise, as a camera gives.
cv::Mat MakeFrame(int type)
{
    cv::Mat noise(kSrcH, kSrcW, type);
    cv::RNG rng(7);
    rng.fill(noise, cv::RNG::UNIFORM, 0, CV_MAT_DEPTH(type) == CV_16U ? 1024 : 256);
    cv::Mat smooth;
    cv::GaussianBlur(noise, smooth, cv::Size(0, 0), 6.0);
    cv::normalize(smooth, smooth, 0, CV_MAT_DEPTH(type) == CV_16U ? 1023 : 255, cv::NORM_MINMAX);
    return smooth * 0.8 + noise * 0.2;
}

const cv::Mat& Frame(int type)
{
    static cv::Mat grey = MakeFrame(CV_8UC1), colour = MakeFrame(CV_8UC3), words = MakeFrame(CV_16UC1);
    return type == CV_8UC1 ? grey : type == CV_8UC3 ? colour : words;
}

IMGDESC Describe(const cv::Mat& m)
{
    const int bits = int(m.elemSize()) * 8;
    return {IMGDESC_SIZE, m.cols, m.rows, int32_t(m.step), bits, m.data, {0, 0, m.cols, m.rows}};
}

void RunOurs(benchmark::State& state, int type, int mode, int dstW, int dstH, IMGOPFUNC op)
{
    const cv::Mat& src = Frame(type);
    cv::Mat dst(dstH, dstW, type);
    IMGRESIZEPARAM param;
    InitResizeParam(&param);
    param.mode = mode;
    for (auto _ : state) {
        IMGDESC d = Describe(dst), s = Describe(src);
        const IMGRESULT r = op(&d, &s, reinterpret_cast<const IMGPARAM*>(&param), nullptr, 0);
        if (r != IMG_OK)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(dst.data);
    }
}

void RunRef(benchmark::State& state, int type, int interpolation, int dstW, int dstH)
{
    cv::setNumThreads(1);
    const cv::Mat& src = Frame(type);
    cv::Mat dst(dstH, dstW, type);
    for (auto _ : state) {
        cv::resize(src, dst, dst.size(), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
    }
}

#define RESIZE_PAIR(name, type, mode, interpolation)                                                    \
    void BM_##name##_ours(benchmark::State& s) { RunOurs(s, type, mode, kDstW, kDstH, ImgResize); }     \
    void BM_##name##_ref(benchmark::State& s) { RunRef(s, type, interpolation, kDstW, kDstH); }         \
    BENCHMARK(BM_##name##_ours)->Unit(benchmark::kMillisecond)->UseRealTime();                          \
    BENCHMARK(BM_##name##_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

RESIZE_PAIR(ResizeNearest24, CV_8UC3, IMGRESIZE_NEAREST, cv::INTER_NEAREST)
RESIZE_PAIR(ResizeArea24, CV_8UC3, IMGRESIZE_AREA, cv::INTER_AREA)
RESIZE_PAIR(ResizeBilinear24, CV_8UC3, IMGRESIZE_BILINEAR, cv::INTER_LINEAR)
RESIZE_PAIR(ResizeBicubic24, CV_8UC3, IMGRESIZE_BICUBIC, cv::INTER_CUBIC)
RESIZE_PAIR(ResizeNearest8, CV_8UC1, IMGRESIZE_NEAREST, cv::INTER_NEAREST)
RESIZE_PAIR(ResizeArea8, CV_8UC1, IMGRESIZE_AREA, cv::INTER_AREA)
RESIZE_PAIR(ResizeBilinear8, CV_8UC1, IMGRESIZE_BILINEAR, cv::INTER_LINEAR)
RESIZE_PAIR(ResizeBicubic8, CV_8UC1, IMGRESIZE_BICUBIC, cv::INTER_CUBIC)

#define HALF_PAIR(name, type)                                                                                  \
    void BM_##name##_ours(benchmark::State& s) { RunOurs(s, type, 0, kSrcW / 2, kSrcH / 2, ImgReduceHalf); }   \
    void BM_##name##_ref(benchmark::State& s) { RunRef(s, type, cv::INTER_AREA, kSrcW / 2, kSrcH / 2); }      \
    BENCHMARK(BM_##name##_ours)->Unit(benchmark::kMillisecond)->UseRealTime();                                 \
    BENCHMARK(BM_##name##_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

HALF_PAIR(ReduceHalf8, CV_8UC1)
HALF_PAIR(ReduceHalf16, CV_16UC1)

}  // namespace

BENCHMARK_MAIN();

// Raw-frame operations against OpenCV on 10-Mpixel frames (3648 x 2736),
// one thread on both sides.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

#include "imaging/Demosaic.h"
#include "imaging/ReduceTo8.h"
#include "imaging/SensorDecode.h"

namespace {

// Times image operations called through descriptors and parameter blocks against their OpenCV
// counterparts on random frames. A Frame owns the pixels as a matrix and describes the same memory
// for our side, so neither side converts or copies its input. Shared runners such as Demosaic8,
// BayerRef, Mirror and MirrorRef build their frames before the timed loop, and thin BM_ functions
// pick the variant. Paired runs use the same type and seed for their source, hence identical
// pixels.
constexpr int kWidth = 3648;
constexpr int kHeight = 2736;

// A frame whose pixels are shared with an OpenCV matrix of the same layout.
struct Frame {
    // Owns the pixels; desc only points into them, so the matrix must not be reallocated while
    // desc is in use.
    cv::Mat mat;
    IMGDESC desc{};

    Frame(int cvType, int bitCount, uint32_t seed)
        : mat(kHeight, kWidth, cvType)
    {
        cv::RNG rng(seed);
        // The upper bound is exclusive. Single-channel 16-bit frames thus hold 10-bit values, 0 to
        // 1023, matching dataBits = 10 in the 16-bit demosaic and the shift by 2 in the reduction.
        rng.fill(mat, cv::RNG::UNIFORM, 0, bitCount == 16 ? 1024 : 256);
        // The row stride comes from the matrix, so our side steps through rows just as OpenCV
        // does.
        desc = IMGDESC{IMGDESC_SIZE, kWidth, kHeight, int32_t(mat.step[0]), bitCount, mat.data,
                       IMGRECT{0, 0, kWidth, kHeight}};
    }
};

// Passes differently typed parameter blocks through one pointer type. The void pointer switches
// off type checking, so the caller must pair each block with the operation that reads it.
IMGPARAM* Param(void* block)
{
    return static_cast<IMGPARAM*>(block);
}

void RefSetup()
{
    // This setting is process-wide and stays in force for benchmarks that run later.
    cv::setNumThreads(1);
}

// ---- demosaicing ---------------------------------------------------------------

IMGBAYERPARAM LiveBlock(int32_t method, int32_t gainB, int32_t gainR)
{
    IMGBAYERPARAM b;  // as the live-frame worker builds it
    b.phase = BAYER_PHASE_BG;
    b.method = method;
    b.fillBorder = 1;
    b.gainB = gainB;
    b.gainR = gainR;
    return b;
}

// Both frames and the block are built once and reused, so allocation and random filling stay out
// of the measured time.
void Demosaic8(benchmark::State& state, int32_t method, int32_t gainB, int32_t gainR)
{
    Frame src(CV_8UC1, 8, 1), dst(CV_8UC3, 24, 2);
    IMGBAYERPARAM b = LiveBlock(method, gainB, gainR);
    for (auto _ : state)
        ImgDemosaic(&dst.desc, &src.desc, Param(&b), nullptr, 0);
}

void BayerRef(benchmark::State& state, int srcType, int dstType)
{
    RefSetup();
    // cvtColor sees only the matrices; the bit count given here merely steers the random fill. The
    // destination already has the size and type of the result, so OpenCV keeps its buffer instead
    // of allocating in each pass.
    Frame src(srcType, srcType == CV_16UC1 ? 16 : 8, 1), dst(dstType, 24, 2);
    for (auto _ : state)
        cv::cvtColor(src.mat, dst.mat, cv::COLOR_BayerBG2BGR);
}

void BM_Demosaic8_ours(benchmark::State& state)
{
    Demosaic8(state, DEMOSAIC_VEC256, 100, 100);
}
void BM_Demosaic8_ref(benchmark::State& state)
{
    BayerRef(state, CV_8UC1, CV_8UC3);
}

// With white-balance gains, as the live view converts after a white balance.
void BM_Demosaic8Gains_ours(benchmark::State& state)
{
    Demosaic8(state, DEMOSAIC_VEC256, 143, 171);
}
// cvtColor applies no gains, so this times the same plain conversion as BM_Demosaic8_ref; the work
// of the gains shows up on our side alone.
void BM_Demosaic8Gains_ref(benchmark::State& state)
{
    BayerRef(state, CV_8UC1, CV_8UC3);
}

// Gains above 200: the live view converts with method 0.
void BM_Demosaic8HighGain_ours(benchmark::State& state)
{
    Demosaic8(state, DEMOSAIC_PLAIN, 250, 120);
}
void BM_Demosaic8HighGain_ref(benchmark::State& state)
{
    BayerRef(state, CV_8UC1, CV_8UC3);
}

// The 128-bit kernel, as on processors without AVX2.
void BM_Demosaic8Vec128_ours(benchmark::State& state)
{
    Demosaic8(state, DEMOSAIC_VEC128, 100, 100);
}
void BM_Demosaic8Vec128_ref(benchmark::State& state)
{
    BayerRef(state, CV_8UC1, CV_8UC3);
}

void BM_Demosaic16_ours(benchmark::State& state)
{
    // The destination keeps 16 bits per channel, 48 per pixel, so this measures demosaicing
    // without a reduction to 8 bits.
    Frame src(CV_16UC1, 16, 1), dst(CV_16UC3, 48, 2);
    IMGBAYERPARAM b = LiveBlock(DEMOSAIC_PLAIN, 100, 100);
    b.dataBits = 10;
    for (auto _ : state)
        ImgDemosaic(&dst.desc, &src.desc, Param(&b), nullptr, 0);
}
void BM_Demosaic16_ref(benchmark::State& state)
{
    BayerRef(state, CV_16UC1, CV_16UC3);
}

// ---- reduction to 8 bits ---------------------------------------------------------

void BM_ReduceTo8_ours(benchmark::State& state)
{
    Frame src(CV_16UC1, 16, 3), dst(CV_8UC1, 8, 4);
    IMGFLIPPARAM b;  // 10 data bits: shift by 2
    for (auto _ : state)
        ImgReduceTo8(&dst.desc, &src.desc, Param(&b), nullptr, 0);
}
void BM_ReduceTo8_ref(benchmark::State& state)
{
    RefSetup();
    Frame src(CV_16UC1, 16, 3), dst(CV_8UC1, 8, 4);
    // Scaling by 1/4 rounds to nearest where a shift truncates: 3 becomes 1 here but 0 after a
    // shift by 2, and 1023 saturates to 255. Compare the times, not the exact pixels.
    for (auto _ : state)
        src.mat.convertTo(dst.mat, CV_8U, 1.0 / 4);
}

// ---- mirror, in place on a 24-bit picture -------------------------------------------

void Mirror(benchmark::State& state, int32_t vertical, int32_t horizontal)
{
    Frame img(CV_8UC3, 24, 5);
    IMGFLIPPARAM b;
    b.flipVertical = vertical;
    b.flipHorizontal = horizontal;
    // With no source, the picture is mirrored in its own memory. Each pass undoes the one before,
    // so the content alternates while the amount of work stays the same.
    for (auto _ : state)
        ImgMirror(&img.desc, nullptr, Param(&b), nullptr, 0);
}

void MirrorRef(benchmark::State& state, int code)
{
    RefSetup();
    Frame img(CV_8UC3, 24, 5);
    // The code picks the axis: 0 swaps rows, 1 swaps columns, -1 does both.
    for (auto _ : state)
        cv::flip(img.mat, img.mat, code);
}

void BM_MirrorVertical_ours(benchmark::State& state)
{
    Mirror(state, 1, 0);
}
void BM_MirrorVertical_ref(benchmark::State& state)
{
    MirrorRef(state, 0);
}
void BM_MirrorHorizontal_ours(benchmark::State& state)
{
    Mirror(state, 0, 1);
}
void BM_MirrorHorizontal_ref(benchmark::State& state)
{
    MirrorRef(state, 1);
}
void BM_MirrorBoth_ours(benchmark::State& state)
{
    Mirror(state, 1, 1);
}
void BM_MirrorBoth_ref(benchmark::State& state)
{
    MirrorRef(state, -1);
}

// ---- YUV 4:2:2 -----------------------------------------------------------------

void BM_Yuv422_ours(benchmark::State& state)
{
    // 4:2:2 data takes two bytes per pixel, since two neighbouring pixels share one U and one V;
    // hence a two-channel matrix described as 16 bits.
    Frame src(CV_8UC2, 16, 6), dst(CV_8UC3, 24, 7);
    IMGCORRPARAM b;
    b.mode = SENSOR_YUV422;
    for (auto _ : state)
        ImgSensorDecode(&dst.desc, &src.desc, Param(&b), nullptr, 0);
}
void BM_Yuv422_ref(benchmark::State& state)
{
    RefSetup();
    Frame src(CV_8UC2, 16, 6), dst(CV_8UC3, 24, 7);
    for (auto _ : state)
        cv::cvtColor(src.mat, dst.mat, cv::COLOR_YUV2BGR_YUYV);
}

}  // namespace

// Without UseRealTime the library works with CPU time, which fits a reference held to one thread.
// Each pair is registered side by side so that its results print together.
BENCHMARK(BM_Demosaic8_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8Gains_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8Gains_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8HighGain_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8HighGain_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8Vec128_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic8Vec128_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic16_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Demosaic16_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceTo8_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReduceTo8_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorVertical_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorVertical_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorHorizontal_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorHorizontal_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorBoth_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MirrorBoth_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv422_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuv422_ref)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

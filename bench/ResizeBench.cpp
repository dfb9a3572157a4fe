// Resizing and blob labelling against OpenCV, one thread on both sides.
// The resize pairs scale a 3648 x 2736 frame to 1920 x 1080; the halving pairs
// take it to 1824 x 1368; the labelling pairs run on a 10-Mpixel mask.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <vector>

#include "imaging/BlobLabel.h"
#include "imaging/CounterMask.h"
#include "imaging/Resize.h"

namespace {

// Compares resizing, halving and blob labelling with OpenCV on generated frames. Frame and Mask
// build their test pictures on first use and keep them for the rest of the run, so both sides of a
// pair read the same pixels. RunOurs and RunRef hold the timed loops for resizing and halving, and
// macros generate and register the benchmark pairs around them. LabelOurs and LabelRef do the same
// job for labelling and report their blob counts, which lets the results be checked against each
// other.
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
    // A blur this wide pulls the noise towards its mean, so the result is stretched back to the
    // full range. The weights 0.8 and 0.2 add up to 1, so the blend cannot pass 255, or 1023 for
    // 16-bit frames.
    cv::normalize(smooth, smooth, 0, CV_MAT_DEPTH(type) == CV_16U ? 1023 : 255, cv::NORM_MINMAX);
    return smooth * 0.8 + noise * 0.2;
}

const cv::Mat& Frame(int type)
{
    // All three frames are built on the first call, whichever type is asked for. The runners call
    // this before their loops, which keeps that cost out of the timing.
    static cv::Mat grey = MakeFrame(CV_8UC1), colour = MakeFrame(CV_8UC3), words = MakeFrame(CV_16UC1);
    // Any type other than the two 8-bit ones gets the 16-bit frame.
    return type == CV_8UC1 ? grey : type == CV_8UC3 ? colour : words;
}

// Returns a view that owns nothing, so the matrix must outlive it. The bit count covers the whole
// pixel: 24 for CV_8UC3, 16 for CV_16UC1. The data pointer is writable even though the matrix is
// const.
IMGDESC Describe(const cv::Mat& m)
{
    const int bits = int(m.elemSize()) * 8;
    return {IMGDESC_SIZE, m.cols, m.rows, int32_t(m.step), bits, m.data, {0, 0, m.cols, m.rows}};
}

// Runs any operation of type IMGOPFUNC, so resizing and halving share this loop. Halving receives
// the same resize block with mode 0.
void RunOurs(benchmark::State& state, int type, int mode, int dstW, int dstH, IMGOPFUNC op)
{
    const cv::Mat& src = Frame(type);
    cv::Mat dst(dstH, dstW, type);
    IMGRESIZEPARAM param;
    // Must come before mode is set, so that the initialisation cannot overwrite it.
    InitResizeParam(&param);
    param.mode = mode;
    for (auto _ : state) {
        // Rebuilt in each pass because op takes both descriptors by non-const pointer.
        IMGDESC d = Describe(dst), s = Describe(src);
        const IMGRESULT r = op(&d, &s, reinterpret_cast<IMGPARAM*>(&param), nullptr, 0);
        // A refused call would otherwise show up as a very fast result.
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
        // With both factors 0, OpenCV derives the scale from the target size: 1.9 across and about
        // 2.53 down for 1920 x 1080. For the halving pairs, INTER_AREA averages blocks of 2 x 2
        // pixels.
        cv::resize(src, dst, dst.size(), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
    }
}

// Defines and registers both functions of a pair. The name is pasted into the identifiers, so each
// must be unique in this file, and the macro must be used at namespace scope.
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

// Masks of 3648 x 2736: "Spots" as the counter sees them (dark spots of a
// smoothed frame), "Noise" half the pixels at random. The picture-ordered
// 8-bit mask feeds OpenCV, the bottom-up marks our labelling; the outermost
// rows and columns are left unselected in both.
struct LabelMask {
    // One byte per pixel, 0 or 1, top row first.
    cv::Mat mask;
    // One 32-bit mark per pixel, bottom row first, with no padding between rows.
    std::vector<uint32_t> marks;
};

LabelMask MakeLabelMask(bool noise)
{
    LabelMask m;
    const cv::Mat& frame = Frame(CV_8UC1);
    if (noise) {
        m.mask.create(kSrcH, kSrcW, CV_8U);
        cv::RNG rng(11);
        // The upper bound is exclusive, so each pixel becomes 0 or 1.
        rng.fill(m.mask, cv::RNG::UNIFORM, 0, 2);
    } else {
        cv::Mat smooth;
        cv::GaussianBlur(frame, smooth, cv::Size(0, 0), 3.0);
        // The comparison yields 255 for selected pixels; the next line turns these into 1,
        // matching the noise mask.
        m.mask = smooth < 118;
        m.mask.setTo(1, m.mask);
    }
    // Has to happen before the marks are derived below, or the border would be clear in only one
    // of the two forms.
    m.mask.row(0).setTo(0), m.mask.row(kSrcH - 1).setTo(0);
    m.mask.col(0).setTo(0), m.mask.col(kSrcW - 1).setTo(0);
    m.marks.resize(size_t(kSrcW) * kSrcH);
    for (int y = 0; y < kSrcH; ++y)
        for (int x = 0; x < kSrcW; ++x)
            m.marks[size_t(kSrcH - 1 - y) * kSrcW + size_t(x)] = m.mask.at<uint8_t>(y, x) ? MARK_HIT : MARK_MISS;
    return m;
}

const LabelMask& Mask(bool noise)
{
    static LabelMask spots = MakeLabelMask(false), random = MakeLabelMask(true);
    return noise ? random : spots;
}

void LabelOurs(benchmark::State& state, bool noise)
{
    const LabelMask& m = Mask(noise);
    const IMGDESC source = Describe(Frame(CV_8UC1));
    std::vector<uint32_t> marks;
    std::vector<BLOBINFO> blobs;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass needs fresh marks; the copy is made while the clock is paused.
        marks = m.marks;  // the labelling writes its labels into the marks
        state.ResumeTiming();
        LabelBlobs(marks.data(), source, nullptr, 1, INT32_MAX, 10000000, blobs);
        benchmark::DoNotOptimize(blobs.data());
    }
    state.counters["blobs"] = double(blobs.size());
}

void LabelRef(benchmark::State& state, bool noise)
{
    cv::setNumThreads(1);
    const LabelMask& m = Mask(noise);
    cv::Mat labels, stats, centroids;
    int count = 0;
    for (auto _ : state) {
        // Connectivity 8 joins pixels that touch only at a corner.
        count = cv::connectedComponentsWithStats(m.mask, labels, stats, centroids, 8, CV_32S);
        benchmark::DoNotOptimize(stats.data);
    }
    // OpenCV counts the background as label 0, so a mask with a single spot returns 2 and reports
    // 1.
    state.counters["blobs"] = double(count - 1);
}

void BM_LabelBlobsSpots_ours(benchmark::State& s) { LabelOurs(s, false); }
void BM_LabelBlobsSpots_ref(benchmark::State& s) { LabelRef(s, false); }
void BM_LabelBlobsNoise_ours(benchmark::State& s) { LabelOurs(s, true); }
void BM_LabelBlobsNoise_ref(benchmark::State& s) { LabelRef(s, true); }
BENCHMARK(BM_LabelBlobsSpots_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LabelBlobsSpots_ref)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LabelBlobsNoise_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LabelBlobsNoise_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Runs the benchmarks that the BENCHMARK lines registered during static initialisation.
BENCHMARK_MAIN();

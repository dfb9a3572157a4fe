// All-in-focus composition of ten colour JPEG files of 4000 x 3000 (quality
// 90), each with another band of the picture in focus. Ours: the window's
// composition function (load, make 24-bit, fuse, result). Reference: the same
// steps written with OpenCV on one thread: imread, the same three float
// planes, Laplacian pyramids of nine levels (pyrDown/pyrUp), the detail of
// largest magnitude per sample, the mean low band, collapse, back to 8 bits.
// Both report the peak of heap memory they held (peak_MiB).
#include "bench/BenchFiles.h"
#include "imaging/DibImage.h"
#include "platform/WideText.h"
#include "view/FocusComposer.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// After the headers that declare the allocation functions.
#include "bench/HeapCounter.h"

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kFrames = 10;
constexpr int kQuality = 90;
constexpr int kLevels = 9;

// The folder and its files go when the program ends.
const std::vector<std::string>& SeriesFiles()
{
    static const CBenchFolder folder(std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp", "zm-focus-bench-");
    static const std::vector<std::string> files = [] {
        const CDibImage picture = CameraPicture(kWidth, kHeight);
        const cv::Mat sharp(kHeight, kWidth, CV_8UC3, picture.m_pBits, size_t(picture.m_Stride));
        cv::Mat blurred;
        cv::GaussianBlur(sharp, blurred, cv::Size(0, 0), 4.0);
        std::vector<std::string> paths;
        for (int f = 0; f < kFrames; ++f) {
            // Frame f is sharp in its own band of rows and blurred elsewhere.
            cv::Mat frame = blurred.clone();
            const int top = f * kHeight / kFrames, bottom = (f + 1) * kHeight / kFrames;
            sharp.rowRange(top, bottom).copyTo(frame.rowRange(top, bottom));
            paths.push_back(folder.Path() + "/focus" + std::to_string(f) + ".jpg");
            cv::imwrite(paths.back(), frame, {cv::IMWRITE_JPEG_QUALITY, kQuality});
        }
        return paths;
    }();
    return files;
}

// Runs body once per iteration and reports its peak of heap memory.
template <typename Body>
void MeasurePeak(benchmark::State& state, Body body)
{
    double peakMiB = 0.0;
    for (auto _ : state)
        peakMiB = std::max(peakMiB, PeakMiBOf(body));
    state.counters["peak_MiB"] = peakMiB;
}

void BM_all_in_focus_ours(benchmark::State& state)
{
    std::vector<FOCUSFILE> files;
    for (const std::string& path : SeriesFiles())
        files.push_back({FromUtf8(path), 1});
    MeasurePeak(state, [&] {
        CDibImage result;
        if (!ComposeFocusFiles(files, {}, &result))
            state.SkipWithError("nothing composed");
        benchmark::DoNotOptimize(result.m_pBits);
    });
}

// ---- reference ----------------------------------------------------------------

// The forward and inverse colour transforms of the fusion engine, applied to
// the bytes in memory order (3 x 4: weights and offset).
const float kForward[12] = {0.256788f,  0.504129f,  0.097906f,  16.0f,  -0.148223f, -0.290993f,
                            0.439216f,  128.0f,     0.439216f,  -0.367788f, -0.071427f, 128.0f};
const float kInverse[12] = {1.164383f, 0.0f, 1.596027f, -222.921f, 1.164383f, -0.391762f, -0.812968f, 135.576f,
                            1.164383f, 2.017232f, 0.0f, -276.836f};

using PYRAMID = std::vector<cv::Mat>;  // detail levels, then the low band

PYRAMID Decompose(const cv::Mat& plane)
{
    PYRAMID levels;
    cv::Mat current = plane;
    for (int k = 0; k < kLevels; ++k) {
        cv::Mat down, up;
        cv::pyrDown(current, down);
        cv::pyrUp(down, up, current.size());
        levels.push_back(current - up);
        current = down;
    }
    levels.push_back(current);
    return levels;
}

// Keeps the detail of largest magnitude and sums the low bands.
void FuseInto(PYRAMID& running, const PYRAMID& added)
{
    for (int k = 0; k < kLevels; ++k) {
        const cv::Mat stronger = cv::abs(added[k]) > cv::abs(running[k]);
        added[k].copyTo(running[k], stronger);
    }
    running[kLevels] += added[kLevels];
}

cv::Mat Collapse(const PYRAMID& levels, int count)
{
    cv::Mat current = levels[kLevels] / double(count);
    for (int k = kLevels - 1; k >= 0; --k) {
        cv::Mat up;
        cv::pyrUp(current, up, levels[k].size());
        current = up + levels[k];
    }
    return current;
}

void BM_all_in_focus_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    const std::vector<std::string>& paths = SeriesFiles();
    const cv::Mat forward(3, 4, CV_32F, const_cast<float*>(kForward));
    const cv::Mat inverse(3, 4, CV_32F, const_cast<float*>(kInverse));
    MeasurePeak(state, [&] {
        PYRAMID running[3];
        for (const std::string& path : paths) {
            const cv::Mat image = cv::imread(path, cv::IMREAD_COLOR);
            cv::Mat planes;
            image.convertTo(planes, CV_32FC3);
            cv::transform(planes, planes, forward);
            std::vector<cv::Mat> split;
            cv::split(planes, split);
            planes.release();
            for (int p = 0; p < 3; ++p) {
                PYRAMID levels = Decompose(split[p]);
                split[p].release();
                if (running[p].empty())
                    running[p] = std::move(levels);
                else
                    FuseInto(running[p], levels);
            }
        }
        std::vector<cv::Mat> fused(3);
        for (int p = 0; p < 3; ++p) {
            fused[p] = Collapse(running[p], int(paths.size()));
            running[p].clear();
        }
        cv::Mat merged, result;
        cv::merge(fused, merged);
        fused.clear();
        cv::transform(merged, merged, inverse);
        merged.convertTo(result, CV_8UC3);
        benchmark::DoNotOptimize(result.data);
    });
}

}  // namespace

BENCHMARK(BM_all_in_focus_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_all_in_focus_ref)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

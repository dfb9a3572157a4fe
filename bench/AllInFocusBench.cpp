// All-in-focus composition of ten colour JPEG files of 4000 x 3000 (quality
// 90), each with another band of the picture in focus. Ours: the window's
// composition function (load, make 24-bit, fuse, result). Reference: the same
// steps written with OpenCV on one thread: imread, the same three float
// planes, Laplacian pyramids of nine levels (pyrDown/pyrUp), the detail of
// largest magnitude per sample, the mean low band, collapse, back to 8 bits.
// Both report the peak of heap memory they held (peak_MiB).
#include "bench/BenchFiles.h"
#include "bench/FusionReference.h"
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
                PYRAMID levels = Decompose(split[p], kLevels);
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

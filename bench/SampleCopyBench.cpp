// The video device's reversed frame copy against OpenCV's vertical flip of
// the same bytes, one thread on both sides.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "media/SampleCopy.h"

namespace {

void Sizes(benchmark::internal::Benchmark* bench)
{
    // Each pair is width then height; at three bytes a pixel a turn moves 1920 x 3 x 1080 =
    // 6,220,800 bytes, or 36,000,000 for the larger size.
    bench->Args({1920, 1080})->Args({4000, 3000})->Unit(benchmark::kMillisecond);
}

void BM_SampleCopy_ours(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    // Both images are allocated before the loop, so the time per turn leaves out allocation and
    // the fill.
    cv::Mat sample(height, width, CV_8UC3, cv::Scalar(10, 20, 30)), image(height, width, CV_8UC3);
    for (auto _ : state) {
        // The step is widened to 64 bits before it is multiplied by the height, so the byte count
        // is not formed in int.
        CopySampleReversed(sample.data, int64_t(sample.step[0]) * height, int32_t(sample.step[0]), image.data,
                           int32_t(image.step[0]), height);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_SampleCopy_ours)->Apply(Sizes);

void BM_SampleCopy_ref(benchmark::State& state)
{
    // The setting holds for the whole process, not just this benchmark.
    cv::setNumThreads(1);
    const int width = int(state.range(0)), height = int(state.range(1));
    cv::Mat sample(height, width, CV_8UC3, cv::Scalar(10, 20, 30)), image(height, width, CV_8UC3);
    for (auto _ : state) {
        // Flip code 0 turns the rows over: row 0 lands in row height - 1. The image already has
        // the right size and type, so no turn reallocates it.
        cv::flip(sample, image, 0);
        benchmark::DoNotOptimize(image.data);
    }
}
BENCHMARK(BM_SampleCopy_ref)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

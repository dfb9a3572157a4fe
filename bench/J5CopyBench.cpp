// The copy of a USB3-J5 frame out of its ring slot (5520 x 3680, 16 bits),
// one thread on both sides: the plain copy against memcpy, and the copies
// that reverse the rows, mirror each row or do both against OpenCV's flips
// of the same bytes.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cstring>

#include "drivers/j5/J5RowCopy.h"

namespace {

constexpr int kWidth = 5520;
constexpr int kHeight = 3680;

struct FRAMES {
    cv::Mat source = cv::Mat(kHeight, kWidth, CV_16UC1);  // not a list of three values
    cv::Mat destination = cv::Mat(kHeight, kWidth, CV_16UC1);
    FRAMES() { cv::randu(source, 0, 65535); }
};

FRAMES& Frames()
{
    static FRAMES frames;
    return frames;
}

void Ours(benchmark::State& state, J5ROWORDER order, bool mirror)
{
    FRAMES& f = Frames();
    const J5ROWCOPY copy{kWidth, kHeight, 2, order, mirror};
    for (auto _ : state) {
        CopyJ5Rows(f.destination.data, f.source.data, copy);
        benchmark::DoNotOptimize(f.destination.data);
    }
}

void Flip(benchmark::State& state, int code)
{
    cv::setNumThreads(1);
    FRAMES& f = Frames();
    for (auto _ : state) {
        cv::flip(f.source, f.destination, code);
        benchmark::DoNotOptimize(f.destination.data);
    }
}

void BM_j5_copy_plain_ours(benchmark::State& state) { Ours(state, J5_ROWS_AS_READ, false); }
void BM_j5_copy_plain_ref(benchmark::State& state)
{
    FRAMES& f = Frames();
    for (auto _ : state) {
        std::memcpy(f.destination.data, f.source.data, size_t(kWidth) * kHeight * 2);
        benchmark::DoNotOptimize(f.destination.data);
    }
}
void BM_j5_copy_reversed_ours(benchmark::State& state) { Ours(state, J5_ROWS_REVERSED, false); }
void BM_j5_copy_reversed_ref(benchmark::State& state) { Flip(state, 0); }
void BM_j5_copy_mirrored_ours(benchmark::State& state) { Ours(state, J5_ROWS_AS_READ, true); }
void BM_j5_copy_mirrored_ref(benchmark::State& state) { Flip(state, 1); }
void BM_j5_copy_turned_ours(benchmark::State& state) { Ours(state, J5_ROWS_REVERSED, true); }
void BM_j5_copy_turned_ref(benchmark::State& state) { Flip(state, -1); }

BENCHMARK(BM_j5_copy_plain_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_plain_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_reversed_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_reversed_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_mirrored_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_mirrored_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_turned_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_copy_turned_ref)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

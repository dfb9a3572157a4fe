// All-in-focus fusion of a focus series: 10 colour frames, each with a
// different band of the picture in focus, fused by each engine at 4000 x 3000
// (12 Mpixel) and 1280 x 1024, on the program's band pool (ours, all cores)
// and on the calling thread alone (ref). Reports the wall time of one whole
// series (size, ten images, result) and the peak of heap memory it held,
// counted by the allocator below, as peak_mb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/HeapCounter.h"
#include "imaging/BandPool.h"
#include "imaging/fusion/FusionImage.h"

namespace {

constexpr int32_t Frames = 10;

struct SERIESSIZE {
    int32_t width, height;
    int64_t Stride() const { return (int64_t(width) * 24 + 31) / 32 * 4; }
};
constexpr SERIESSIZE Large = {4000, 3000};
constexpr SERIESSIZE Small = {1280, 1024};

float Noise(uint32_t x, uint32_t y)
{
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 13;
    return float(h >> 8) / 16777216.0f;
}

// Frame i is sharp in the i-th horizontal band and more blurred the further
// a row is from it (a blur of rising radius along each row).
std::vector<std::vector<uint8_t>> MakeSeries(SERIESSIZE size)
{
    const int32_t width = size.width, height = size.height;
    const int64_t stride = size.Stride();
    std::vector<float> scene(size_t(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            scene[size_t(y) * width + x] =
                128.0f + 50.0f * std::sin(0.3f * x + 0.2f * y) + 60.0f * (Noise(x, y) - 0.5f);
    std::vector<std::vector<uint8_t>> series(Frames, std::vector<uint8_t>(size_t(stride) * height));
    std::vector<float> prefix(width + 1);
    for (int32_t f = 0; f < Frames; ++f) {
        const int32_t focus = (2 * f + 1) * height / (2 * Frames);
        for (int32_t y = 0; y < height; ++y) {
            const float* row = &scene[size_t(y) * width];
            for (int32_t x = 0; x < width; ++x)
                prefix[x + 1] = prefix[x] + row[x];
            const int32_t radius = std::min(8, std::abs(y - focus) / 40);
            uint8_t* out = series[f].data() + y * stride;
            for (int32_t x = 0; x < width; ++x) {
                const int32_t a = std::max(0, x - radius), b = std::min(width, x + radius + 1);
                const float v = (prefix[b] - prefix[a]) / float(b - a);
                out[3 * x + 0] = uint8_t(std::clamp(0.8f * v + 20.0f, 0.0f, 255.0f));
                out[3 * x + 1] = uint8_t(std::clamp(0.9f * v + 10.0f, 0.0f, 255.0f));
                out[3 * x + 2] = uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return series;
}

const std::vector<std::vector<uint8_t>>& Series(SERIESSIZE size)
{
    if (size.width == Large.width) {
        static const auto large = MakeSeries(Large);
        return large;
    }
    static const auto small = MakeSeries(Small);
    return small;
}

void FuseSeries(benchmark::State& state, FUSIONMETHOD method, SERIESSIZE size, CBandPool* pool)
{
    const auto& series = Series(size);
    std::vector<uint8_t> result(size_t(size.Stride()) * size.height);
    double peakMiB = 0.0;
    for (auto _ : state) {
        const int64_t before = g_Live.load();
        g_Peak.store(before);
        {
            CFusionImage fusion(method);
            fusion.SetPool(pool);
            fusion.SetSize(size.width, size.height);
            for (const auto& frame : series)
                fusion.AddImage(24, frame.data());
            fusion.GetResult(24, result.data());
        }
        peakMiB = std::max(peakMiB, double(g_Peak.load() - before) / (1024.0 * 1024.0));
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["peak_mb"] = peakMiB;
}

// ours on every core, ref on the calling thread alone.
#define FUSION_PAIR(name, method, size)                                                                        \
    void BM_fusion_##name##_ours(benchmark::State& state) { FuseSeries(state, method, size, &CBandPool::Shared()); } \
    void BM_fusion_##name##_ref(benchmark::State& state) { FuseSeries(state, method, size, nullptr); }              \
    BENCHMARK(BM_fusion_##name##_ours)->Unit(benchmark::kMillisecond)->UseRealTime();                            \
    BENCHMARK(BM_fusion_##name##_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

FUSION_PAIR(laplace_12mp, FUSIONMETHOD_LAPLACE, Large)
FUSION_PAIR(dwt_12mp, FUSIONMETHOD_DWT, Large)
FUSION_PAIR(laplace_1280x1024, FUSIONMETHOD_LAPLACE, Small)
FUSION_PAIR(dwt_1280x1024, FUSIONMETHOD_DWT, Small)
FUSION_PAIR(cdwt_1280x1024, FUSIONMETHOD_CDWT, Small)

}  // namespace

BENCHMARK_MAIN();

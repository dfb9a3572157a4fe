// All-in-focus fusion of a focus series: 10 colour frames of 1280 x 1024,
// each with a different band of the picture in focus, fused by each engine.
// Reports the wall time of one whole series (size, ten images, result) and
// the peak of heap memory it held, counted by the allocator below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "bench/HeapCounter.h"
#include "imaging/fusion/FusionImage.h"

namespace {

constexpr int32_t Width = 1280;
constexpr int32_t Height = 1024;
constexpr int32_t Frames = 10;
constexpr int64_t Stride = (int64_t(Width) * 24 + 31) / 32 * 4;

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
std::vector<std::vector<uint8_t>> MakeSeries()
{
    std::vector<float> scene(size_t(Width) * Height);
    for (int32_t y = 0; y < Height; ++y)
        for (int32_t x = 0; x < Width; ++x)
            scene[size_t(y) * Width + x] =
                128.0f + 50.0f * std::sin(0.3f * x + 0.2f * y) + 60.0f * (Noise(x, y) - 0.5f);
    std::vector<std::vector<uint8_t>> series(Frames, std::vector<uint8_t>(size_t(Stride) * Height));
    std::vector<float> prefix(Width + 1);
    for (int32_t f = 0; f < Frames; ++f) {
        const int32_t focus = (2 * f + 1) * Height / (2 * Frames);
        for (int32_t y = 0; y < Height; ++y) {
            const float* row = &scene[size_t(y) * Width];
            for (int32_t x = 0; x < Width; ++x)
                prefix[x + 1] = prefix[x] + row[x];
            const int32_t radius = std::min(8, std::abs(y - focus) / 40);
            uint8_t* out = series[f].data() + y * Stride;
            for (int32_t x = 0; x < Width; ++x) {
                const int32_t a = std::max(0, x - radius), b = std::min(Width, x + radius + 1);
                const float v = (prefix[b] - prefix[a]) / float(b - a);
                out[3 * x + 0] = uint8_t(std::clamp(0.8f * v + 20.0f, 0.0f, 255.0f));
                out[3 * x + 1] = uint8_t(std::clamp(0.9f * v + 10.0f, 0.0f, 255.0f));
                out[3 * x + 2] = uint8_t(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return series;
}

const std::vector<std::vector<uint8_t>>& Series()
{
    static const auto series = MakeSeries();
    return series;
}

void FuseSeries(benchmark::State& state, FUSIONMETHOD method)
{
    const auto& series = Series();
    std::vector<uint8_t> result(size_t(Stride) * Height);
    double peakMiB = 0.0;
    for (auto _ : state) {
        const int64_t before = g_Live.load();
        g_Peak.store(before);
        {
            CFusionImage fusion(method);
            fusion.SetSize(Width, Height);
            for (const auto& frame : series)
                fusion.AddImage(24, frame.data());
            fusion.GetResult(24, result.data());
        }
        peakMiB = std::max(peakMiB, double(g_Peak.load() - before) / (1024.0 * 1024.0));
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["peak_MiB"] = peakMiB;
}

void BM_FusionLaplace(benchmark::State& state) { FuseSeries(state, FUSIONMETHOD_LAPLACE); }
void BM_FusionDWT(benchmark::State& state) { FuseSeries(state, FUSIONMETHOD_DWT); }
void BM_FusionCDWT(benchmark::State& state) { FuseSeries(state, FUSIONMETHOD_CDWT); }

}  // namespace

BENCHMARK(BM_FusionLaplace)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FusionDWT)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FusionCDWT)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

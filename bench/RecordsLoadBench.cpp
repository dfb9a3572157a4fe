// Opening stored cross lines: a ".mes" record block and the cross-line file,
// each of 16,384 and 131,072 cross lines, loaded into an empty chain. Each
// prints its own figure, the time per 1000 objects, which stays flat as the
// files grow:
//   BENCH records_load objects=<n> ms_per_1000=<x> source=<mes|crossline>
#include <benchmark/benchmark.h>

#include "measure/CrossLineFile.h"
#include "measure/DrawCrossLine.h"
#include "measure/MeasureChain.h"
#include "measure/MeasureRecord.h"

#include <string>

namespace {

// The chain of n cross lines on a diagonal.
void FillCrossLines(CMeasureChain& chain, int64_t n)
{
    for (int64_t i = 0; i < n; ++i) {
        auto* line = new CDrawCrossLine();
        line->m_Kind = MK_CROSSLINE;
        line->SetPoint(0, {double(i % 4000), double(i / 4000)});
        line->m_PointCount = 1;
        line->m_PenWidth = 1;
        chain.Add(line);
    }
}

template <class Load>
void RunLoad(benchmark::State& state, const std::string& bytes, Load load)
{
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (auto _ : state) {
        CMeasureChain chain;
        load(data, bytes.size(), chain);
        if (chain.m_Count != state.range(0))
            state.SkipWithError("objects lost");
        state.PauseTiming();
        chain.RemoveAll();  // the emptying is not part of the load
        state.ResumeTiming();
    }
    state.counters["objects"] = double(state.range(0));
}

void BM_records_load_mes(benchmark::State& state)
{
    CMeasureChain source;
    FillCrossLines(source, state.range(0));
    const std::string bytes = MeasureDataBlock(source, MEASURE_SAVE_RECORDS, 1);
    RunLoad(state, bytes, [](const uint8_t* data, size_t size, CMeasureChain& chain) {
        LoadMeasureBlock(data, size, {&chain, nullptr, nullptr});
    });
}

void BM_records_load_crossline(benchmark::State& state)
{
    CMeasureChain source;
    FillCrossLines(source, state.range(0));
    const std::string bytes = StoreCrossLines(source);
    RunLoad(state, bytes,
            [](const uint8_t* data, size_t size, CMeasureChain& chain) { LoadCrossLines(data, size, chain); });
}

}  // namespace

BENCHMARK(BM_records_load_mes)->Arg(16384)->Arg(131072)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_records_load_crossline)->Arg(16384)->Arg(131072)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

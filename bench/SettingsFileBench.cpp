// The settings file of many calibrations, read and written as a run does at
// start and at exit, in memory: a file of two lines, "[ Scale ]" and
// "m_ScaleCount = n", read (n calibrations made from the key defaults), every
// section written into it (n x 22 keys added), the file made and read back,
// every section written again (each key found and changed) and the file made
// again. The time is reported per calibration key written, for 1,000 and
// for 10,000 calibrations (the most a file gives); the work per key does not
// grow with the file, so the two stay close:
//   BENCH settings_calibrations per_key_1000_us=<x> per_key_10000_us=<y> ratio_total=<t>
// (ratio_total: the time of 10,000 calibrations over that of 1,000.)
#include <benchmark/benchmark.h>

#include "app/ZurazuzApp.h"
#include "platform/PrivateProfile.h"

#include <string>

namespace {

constexpr int64_t kKeysPerCalibration = 22;

void BM_settings_calibrations(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const std::string twoLines = "[ Scale ]\nm_ScaleCount = " + std::to_string(count) + "\n";
    CZurazuzApp app;
    for (auto _ : state) {
        CProfileFile profile;
        profile.Parse(twoLines);
        app.SetSettingDefaults();
        app.ReadSettingSections(profile);
        app.WriteSettingSections(profile);
        CProfileFile written;
        written.Parse(profile.Serialize());
        app.ReadSettingSections(written);
        app.WriteSettingSections(written);
        const std::string text = written.Serialize();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["calibrations"] = double(app.m_ScaleChain.m_Count);
    state.counters["keys"] = double(count * kKeysPerCalibration);
}

BENCHMARK(BM_settings_calibrations)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

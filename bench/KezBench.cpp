// The QK24-KEZ camera's extraction (slot 1): a 20-Mpixel 16-bit frame
// without its last line, in one copy, against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include "drivers/direct/RadUvaQK24KEZSdk.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimUsbBackend.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kWidth = 5000;
constexpr int32_t kLines = 4000;  // the image; the frame carries one more
constexpr size_t kImageBytes = size_t(kWidth) * kLines * 2;

struct RIG {
    RIG() : usb(clock), frame(kImageBytes + size_t(kWidth) * 2, 0x5A), image(kImageBytes)
    {
        camera.m_Transfer16Bit = 1;
        camera.m_ActiveWidth = kWidth;
        camera.m_RawWidth = kWidth;
        camera.m_ActiveLines = kLines + 1;
        camera.m_RawLines = kLines + 1;
    }
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;  // no camera on the bus
    CRadUvaQK24KEZSdk camera;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> image;
};

RIG& Rig()
{
    static RIG rig;
    return rig;
}

void BM_kez_extract_dropline_ours(benchmark::State& state)
{
    RIG& rig = Rig();
    for (auto _ : state) {
        rig.camera.ExtractImage(rig.image.data(), rig.frame.data());
        benchmark::DoNotOptimize(rig.image.data());
    }
}

void BM_kez_extract_dropline_ref(benchmark::State& state)
{
    RIG& rig = Rig();
    for (auto _ : state) {
        std::memcpy(rig.image.data(), rig.frame.data(), kImageBytes);
        benchmark::DoNotOptimize(rig.image.data());
    }
}

}  // namespace

BENCHMARK(BM_kez_extract_dropline_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_extract_dropline_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

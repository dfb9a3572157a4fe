// The QK24-KEZ camera's extraction (slot 1): a 20-Mpixel 16-bit frame
// without its last line, in one copy, against memcpy of the same bytes.
// The RH24-KEZ's register programme (3,209 writes, each an open, one
// 64-byte block and a close, its camera data read and checked first) on a
// simulated camera, against as many bare 64-byte OUT transfers through the
// platform USB interface on one open device.
#include <benchmark/benchmark.h>

#include "drivers/direct/RadUvaQK24KEZSdk.h"
#include "drivers/direct/RadUvaRH24KEZSdk.h"
#include "drivers/direct/usb2/Usb2Protocol.h"
#include "tests/drivers/KezCcdTestSupport.h"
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

constexpr int kProgrammeWrites = 3209;

struct PROGRAMMERIG {
    PROGRAMMERIG() : usb(clock), sim(zmtest::AddSimKezCamera(usb, zmtest::SimKezCcdProfile(7))), camera(0)
    {
        data.Write("RH24-KEZ-programme.txt", zmtest::KezRhProgrammeText(CRadUvaRH24KEZSdk::ModelRow()));
        camera.SelectDevice(0);
    }
    zmtest::CCameraDataHome data;
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;
    zmtest::SIMKEZCAMERA sim;
    CRadUvaRH24KEZSdk camera;
};

void BM_kez_programme_rh24_ours(benchmark::State& state)
{
    PROGRAMMERIG rig;
    for (auto _ : state) {
        if (!rig.camera.InitRegisters()) {
            state.SkipWithError("the programme was not sent");
            break;
        }
        rig.sim.device->ClearTranscript();
    }
}

void BM_kez_programme_rh24_ref(benchmark::State& state)
{
    PROGRAMMERIG rig;
    const std::shared_ptr<CUsbDevice> device = rig.usb.Open(rig.sim.device->m_Ports);
    if (!device) {
        state.SkipWithError("the device did not open");
        return;
    }
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_SERIAL_WRITE;
    for (auto _ : state) {
        for (int i = 0; i < kProgrammeWrites; ++i) {
            block.bytes[1] = uint8_t(i);
            if (device->Bulk(0x01, block.bytes, USB2_BLOCK_BYTES, USB2_DEFAULT_TIMEOUT_MS).status != USB_COMPLETED) {
                state.SkipWithError("a write failed");
                return;
            }
        }
        rig.sim.device->ClearTranscript();
    }
}

}  // namespace

BENCHMARK(BM_kez_programme_rh24_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_programme_rh24_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_extract_dropline_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_extract_dropline_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

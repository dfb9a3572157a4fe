// CCameraContext::GetFrame of a simulated 20-Mpixel 8-bit USB3-J5 frame
// against a plain memcpy of the same bytes: the camera access layer should
// add no more than one dispatch to the driver's copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "camera/CameraContext.h"
#include "tests/support/SimCameras.h"

namespace {

constexpr int32_t kWidth = 5472;
constexpr int32_t kHeight = 3648;
constexpr int32_t kJ5Kind = 20;

struct CAMERAFRAME {
    CCameraContext context;
    zmtest::CSimJ5Camera* camera = zmtest::InstallSimJ5(context, kJ5Kind);
    std::vector<uint8_t> frame;
    std::vector<uint8_t> buffer;

    CAMERAFRAME()
    {
        camera->source.SetSize(kWidth, kHeight);
        camera->source.SetDepth(8);
        context.StartCapture();
        camera->WaitForFrame(5000);
        context.StopCapture();  // one frame held; no producer competing
        frame.resize(camera->source.FrameBytes());
        buffer.resize(frame.size());
        context.GetFrame(frame.data(), 0, 0, 1);
        camera->ClearCalls();
    }
};

void BM_camera_getframe_ours(benchmark::State& state)
{
    CAMERAFRAME camera;
    for (auto _ : state) {
        camera.context.GetFrame(camera.buffer.data(), 0, 0, 1);
        benchmark::DoNotOptimize(camera.buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(camera.frame.size()));
}

void BM_camera_getframe_ref(benchmark::State& state)
{
    CAMERAFRAME camera;
    for (auto _ : state) {
        std::memcpy(camera.buffer.data(), camera.frame.data(), camera.frame.size());
        benchmark::DoNotOptimize(camera.buffer.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(camera.frame.size()));
}

}  // namespace

BENCHMARK(BM_camera_getframe_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_camera_getframe_ref)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

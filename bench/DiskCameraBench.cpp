// The disk-interface camera on a simulated QP32 (3488 x 2616) whose disk
// image lies in a disk-backed folder: the capture thread's frame read (the
// status poll and the image read) against one aligned direct read of the
// same bytes, and the copy of the newest frame against memcpy. An RK64
// (3856 x 2764) with chip 0x2C01 requests each frame: its frame read (the
// start command and the image read) against the same direct read. The KAI
// row rebuild of a QH34 frame (4896 x 3264) plus the NH47's joining of two
// halves and rebuild (6576 x 4384) against plain copies of the same bytes.
#include <benchmark/benchmark.h>

#include "bench/BenchFiles.h"
#include "drivers/disk/RadUvaRK64USB3Sdk.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/disk/TwoOutputRows.h"
#include "platform/BlockDevice.h"
#include "tests/support/SimDiskCamera.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int32_t kWidth = 3488;
constexpr int32_t kHeight = 2616;
constexpr uint16_t kCode = 0x0270;

class CBenchCamera : public CRadUvaUSB3Lib {
public:
    CBenchCamera() { ConstructModel({35, "CBenchCamera", "QP32", kCode, kWidth, kHeight}); }
    ~CBenchCamera() override { CloseDevice(); }
};

// One simulated camera, a frame ready at every poll, the same bytes in
// every frame (the firmware writes nothing but the ready flag), its disk
// image in a folder on disk.
struct CDiskSetup {
    CBenchFolder folder{OnDiskBase(), "zm-diskbench-"};
    zmtest::CSimDiskLister disks{folder.Path()};
    zmtest::CSimDiskCamera& sim;
    CDiskSetup() : CDiskSetup("QP32", {kCode, kWidth, kHeight, false, 0}) {}
    CDiskSetup(const char* pattern, const zmtest::SIMDISKMODEL& model) : sim(disks.AddCamera(pattern, model))
    {
        sim.SetFixedFrames(true);
    }
};

// An RK64 whose chip sends a frame per start command.
zmtest::SIMDISKMODEL RequestedFrames()
{
    zmtest::SIMDISKMODEL model{0x0540, 3856, 2764, true, 0};
    model.chipVersion = RK64_SWITCHING_CHIP;
    model.framePerStart = true;
    return model;
}

// Puts the camera's first frame into its image file, where the camera's own
// frame lies once made: a range never written is a hole, which the file
// system answers with zeros without reading the disk.
bool LayDownFrame(const std::string& path, const zmtest::CSimDiskCamera& sim)
{
    const std::vector<uint8_t> bytes = sim.FrameBytes(1);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), 0x20400) == ssize_t(bytes.size()) &&
                         fdatasync(fd) == 0;
    if (fd >= 0)
        close(fd);
    return written;
}

// One aligned direct read of the camera's frame bytes from its image file.
void ReadDirect(benchmark::State& state, CDiskSetup& setup)
{
    std::string path;
    for (const auto& entry : std::filesystem::directory_iterator(setup.folder.Path()))
        path = entry.path();
    if (!LayDownFrame(path, setup.sim)) {
        state.SkipWithError("no frame on disk");
        return;
    }
    const int fd = OpenBlockNode(path, O_RDONLY);
    CAlignedBuffer frame(setup.sim.TransferBytes());
    for (auto _ : state) {
        if (pread(fd, frame.Data(), frame.Size(), 0x20400) != ssize_t(frame.Size()))
            state.SkipWithError("read failed");
    }
    close(fd);
}

void BM_disk_frame_read_ours(benchmark::State& state)
{
    CDiskSetup setup;
    CBenchCamera camera;
    if (camera.StartCapture() != 0 || camera.PauseCapture() != 1) {
        state.SkipWithError("no camera");
        return;
    }
    CAlignedBuffer frame(camera.GetFrameBufferSize());
    for (auto _ : state) {
        if (camera.ReadImage(frame.Data(), camera.GetFrameBufferSize()) != 1)
            state.SkipWithError("read failed");
    }
    camera.ResumeCapture(1);
    camera.StopCapture();
}

void BM_disk_frame_read_ref(benchmark::State& state)
{
    CDiskSetup setup;
    ReadDirect(state, setup);
}

void BM_disk_frame_read_start_ours(benchmark::State& state)
{
    CDiskSetup setup("RK64", RequestedFrames());
    CRadUvaRK64USB3Sdk camera;
    if (camera.StartCapture() != 0 || camera.PauseCapture() != 1) {
        state.SkipWithError("no camera");
        return;
    }
    CAlignedBuffer frame(camera.GetFrameBufferSize());
    for (auto _ : state) {
        if (camera.ReadImage(frame.Data(), camera.GetFrameBufferSize()) != 1)
            state.SkipWithError("read failed");
    }
    camera.ResumeCapture(1);
    camera.StopCapture();
}

void BM_disk_frame_read_start_ref(benchmark::State& state)
{
    CDiskSetup setup("RK64", RequestedFrames());
    ReadDirect(state, setup);
}

void BM_disk_latest_frame_ours(benchmark::State& state)
{
    CDiskSetup setup;
    CBenchCamera camera;
    if (camera.StartCapture() != 0) {
        state.SkipWithError("no camera");
        return;
    }
    while (camera.WaitForFrame() == 2) {
    }
    camera.PauseCapture();
    std::unique_ptr<uint8_t[]> out(new uint8_t[size_t(kWidth) * kHeight]);
    for (auto _ : state) {
        camera.GetLatestFrame(out.get(), 0, 0, 0);
        benchmark::DoNotOptimize(out.get());
    }
    camera.ResumeCapture(1);
    camera.StopCapture();
}

void BM_disk_latest_frame_ref(benchmark::State& state)
{
    const size_t bytes = size_t(kWidth) * kHeight;
    CAlignedBuffer slot(bytes);
    std::memset(slot.Data(), 0x40, bytes);
    std::unique_ptr<uint8_t[]> out(new uint8_t[bytes]);
    for (auto _ : state) {
        std::memcpy(out.get(), slot.Data(), bytes);
        benchmark::DoNotOptimize(out.get());
    }
}

}  // namespace

// The frames of the two KAI paths: a QH34 frame and an NH47 frame.
struct CKaiFrames {
    static constexpr size_t kQH34 = size_t(4896) * 3264;
    static constexpr size_t kNH47 = size_t(6576) * 4384;
    std::vector<uint8_t> raw = std::vector<uint8_t>(kQH34, 3), slot = std::vector<uint8_t>(kQH34);
    std::vector<uint8_t> first = std::vector<uint8_t>(kNH47 / 2, 1), second = std::vector<uint8_t>(kNH47 / 2, 2);
    std::vector<uint8_t> assembly = std::vector<uint8_t>(kNH47), frame = std::vector<uint8_t>(kNH47);
};

void BM_kai_rebuild_ours(benchmark::State& state)
{
    CKaiFrames f;
    for (auto _ : state) {
        RebuildTwoOutputRows(f.raw.data(), f.slot.data(), 4896, 3264);
        benchmark::DoNotOptimize(f.slot.data());
    }
}

void BM_kai_rebuild_ref(benchmark::State& state)
{
    CKaiFrames f;
    for (auto _ : state) {
        std::memcpy(f.slot.data(), f.raw.data(), f.raw.size());
        benchmark::DoNotOptimize(f.slot.data());
    }
}

// The NH47: its two halves joined into one frame, then the rows rebuilt,
// against two copies of the frame's bytes.
void BM_kai_nh47_ours(benchmark::State& state)
{
    CKaiFrames f;
    for (auto _ : state) {
        std::memcpy(f.assembly.data(), f.first.data(), f.first.size());
        std::memcpy(f.assembly.data() + f.first.size(), f.second.data(), f.second.size());
        RebuildTwoOutputRows(f.assembly.data(), f.frame.data(), 6576, 4384);
        benchmark::DoNotOptimize(f.frame.data());
    }
}

void BM_kai_nh47_ref(benchmark::State& state)
{
    CKaiFrames f;
    for (auto _ : state) {
        std::memcpy(f.assembly.data(), f.first.data(), f.first.size());
        std::memcpy(f.assembly.data() + f.first.size(), f.second.data(), f.second.size());
        std::memcpy(f.frame.data(), f.assembly.data(), f.assembly.size());
        benchmark::DoNotOptimize(f.frame.data());
    }
}

BENCHMARK(BM_kai_rebuild_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kai_rebuild_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kai_nh47_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kai_nh47_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disk_frame_read_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disk_frame_read_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disk_frame_read_start_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disk_frame_read_start_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disk_latest_frame_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disk_latest_frame_ref)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The USB2 transport against the simulated camera of the tests. Frames:
// one synchronous Usb2ReadPipe per frame after its request, as the capture
// thread reads, against a plain loop on the same seam that keeps four frame
// transfers queued. Capture: the time per 3488 x 2616 16-bit frame of the
// camera's capture thread (ring, hand-off, rate) against a plain loop of
// request and frame read on the same seam. Commands: one register write
// (open, send, close).
#include <benchmark/benchmark.h>

#include "drivers/usb2/link/Usb2Link.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "tests/support/SimUsb2Device.h"
#include "tests/support/Usb2BareCamera.h"

#include <deque>
#include <thread>
#include <vector>

namespace {

using zmtest::CSimUsb2Device;
using zmtest::CUsb2BareCamera;

constexpr uint32_t kPixels = 2592 * 1944;  // a multiple of 1024
constexpr uint32_t kFrameBytes = kPixels * 2;
constexpr int kQueued = 4;

// The order of the members matters. The backend is built on the clock, so the clock comes first,
// and the camera comes last so that it is destroyed while the backend and the device still exist.
struct RIG {
    RIG() : usb(clock), camera("ZB01")
    {
        device = usb.AddPeripheral(std::make_shared<CSimUsb2Device>(zmtest::SIMUSB2MODEL{"ZB01"}, 0));
        camera.SetDeviceIndex(0);
        // WriteFrameSize takes no size as an argument, so the field is set before the call.
        camera.m_TransferSize = kPixels;
        camera.WriteFrameSize();
        camera.SetTransfer16Bit(1);
    }
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;
    std::shared_ptr<CSimUsb2Device> device;
    CUsb2BareCamera camera;
};

USB2_COMMAND_BLOCK Request()
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_REQUEST_FRAME;
    return block;
}

void BM_usb2_frame_read_ours(benchmark::State& state)
{
    RIG rig;
    std::vector<uint8_t> frame(kFrameBytes);
    CUsb2Session session(rig.camera.m_Unit);
    USB2_COMMAND_BLOCK request = Request();
    for (auto _ : state) {
        // The read waits for its frame and the next request goes out only after it, so at most one
        // frame is under way and the gap between two frames is part of the time.
        Usb2Send(session.Handle(), request);
        if (Usb2ReadPipe(session.Handle(), USB2_PIPE_IMAGE, kFrameBytes, frame.data()) != USB2_OK) {
            state.SkipWithError("a frame read failed");
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_usb2_frame_read_ref(benchmark::State& state)
{
    RIG rig;
    const std::shared_ptr<CUsbDevice> device = rig.usb.Open(rig.device->m_Ports);
    // Declared before the queue, so that on leaving, also after an error, the transfers are
    // destroyed before the buffers they write to.
    std::vector<std::vector<uint8_t>> frames(kQueued, std::vector<uint8_t>(kFrameBytes));
    std::deque<std::unique_ptr<CUsbBulkTransfer>> queued;
    USB2_COMMAND_BLOCK request = Request();
    size_t next = 0;
    auto submit = [&] {
        // The request goes to endpoint 0x01 and the frame comes from 0x82; bit 7 of a USB endpoint
        // address marks the direction towards the host.
        device->Bulk(0x01, request.bytes, USB2_BLOCK_BYTES, USB2_DEFAULT_TIMEOUT_MS);
        queued.push_back(device->SubmitBulk(0x82, frames[next].data(), kFrameBytes));
        // Buffers are used in turn, 0, 1, 2, 3, 0. After the first four submits this is 0 again,
        // the buffer of the oldest transfer.
        next = (next + 1) % kQueued;
    };
    for (int i = 0; i < kQueued; ++i)
        submit();
    for (auto _ : state) {
        std::unique_ptr<CUsbBulkTransfer> transfer = std::move(queued.front());
        queued.pop_front();
        // A transfer that ends in time but short counts as failed too.
        if (!transfer->Wait(USB2_DEFAULT_TIMEOUT_MS) || transfer->Result().bytes != kFrameBytes) {
            state.SkipWithError("a frame read failed");
            break;
        }
        // Only after the wait: the new transfer takes the buffer of the one that has just
        // finished, which brings the queue back to four.
        submit();
    }
}

constexpr int32_t kCaptureWidth = 3488;
constexpr int32_t kCaptureLines = 2616;

void ShapeCaptureFrame(CUsb2BareCamera& camera)
{
    camera.SetTransfer16Bit(1);
    camera.SetGeometry(kCaptureWidth, 0, kCaptureWidth, kCaptureLines, 0, kCaptureLines, 4);
}

void BM_usb2_capture_ours(benchmark::State& state)
{
    RIG rig;
    ShapeCaptureFrame(rig.camera);
    if (rig.camera.StartCapture() != USB2_OK) {
        state.SkipWithError("capture did not start");
        return;
    }
    // Waits until the frame counter has moved on from the value last seen and returns its present
    // value. The stop flag ends the wait as well; without it the loop would spin for good once
    // capture has stopped. Yielding leaves the processor to the capture thread.
    auto next = [&rig](uint32_t seen) {
        while (rig.camera.m_FrameCount.load() == seen && rig.camera.m_StopFlag.load() == 0)
            std::this_thread::yield();
        return rig.camera.m_FrameCount.load();
    };
    // Not timed: the ring's first pass touches fresh pages.
    uint32_t seen = rig.camera.m_FrameCount.load();
    for (int32_t slot = 0; slot < rig.camera.m_RingCount; ++slot)
        seen = next(seen);
    for (auto _ : state)
        seen = next(seen);
    // The timed loop watches only the counter, so a failed read shows up here, in the result of
    // stopping.
    if (rig.camera.StopCapture() != USB2_OK)
        state.SkipWithError("a frame read failed");
}

void BM_usb2_capture_ref(benchmark::State& state)
{
    RIG rig;
    ShapeCaptureFrame(rig.camera);
    // Asked for after the geometry is set, so that the buffer and the read match the shaped frame.
    const uint32_t bytes = uint32_t(rig.camera.FrameBytes());
    std::vector<uint8_t> frame(bytes);
    CUsb2Session session(rig.camera.m_Unit);
    USB2_COMMAND_BLOCK request = Request();
    for (auto _ : state) {
        uint32_t moved = 0;
        Usb2PipeTransfer(session.Handle(), USB2_PIPE_COMMAND, USB2_BLOCK_BYTES, request.bytes, &moved, 0);
        // This call overwrites the count of the command transfer, so the comparison below is about
        // the frame's bytes alone.
        if (Usb2PipeTransfer(session.Handle(), USB2_PIPE_IMAGE, bytes, frame.data(), &moved, 1) != USB2_PRIM_OK ||
            moved != bytes) {
            state.SkipWithError("a frame read failed");
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
}

void BM_usb2_command(benchmark::State& state)
{
    RIG rig;
    uint32_t value = 0;
    for (auto _ : state) {
        ++value;
        // The register number runs through 0 to 255 and starts over, while the value keeps
        // growing, so no two successive writes are the same.
        benchmark::DoNotOptimize(rig.camera.WriteSensorRegister(uint16_t(value & 0xFF), value));
    }
}

}  // namespace

// Wall time, because much of the work is waiting or runs on another thread, which the CPU time of
// the benchmark's own thread would not show.
BENCHMARK(BM_usb2_frame_read_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_frame_read_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_capture_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_capture_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_usb2_command)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

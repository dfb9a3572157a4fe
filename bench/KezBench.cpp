// KEZ cameras. The QK24-KEZ camera's extraction (slot 1): a 20-Mpixel
// 16-bit frame without its last line, in one copy, against memcpy of the
// same bytes. The RP78-KEZ's cut-out in binning mode (1224 x 1024 out of
// 1232-sample 16-bit lines, row by row) against memcpy of the delivered
// bytes. The kind-83 capture thread (a bus read more per frame) against the
// plain request-and-read loop of the USB2 capture benchmark, both on the
// simulated board with 4608 x 3288 16-bit frames. The RH24-KEZ's register
// programme (3,209 writes, each an open, one 64-byte block and a close, its
// camera data file looked at first) on a simulated camera, against the same
// 64-byte blocks sent as bare OUT transfers through the platform USB
// interface on one open device.
#include <benchmark/benchmark.h>

#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "drivers/kez/RadUvaQK24KEZSdk.h"
#include "drivers/kez/RadUvaQN93KEZSdk.h"
#include "drivers/kez/RadUvaRH24KEZSdk.h"
#include "drivers/kez/RadUvaRP78KEZSdk.h"
#include "drivers/usb2/link/Usb2Protocol.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"
#include "tests/drivers/kez/KezCcdTestSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimQN93Board.h"
#include "tests/support/SimUsbBackend.h"

#include <opencv2/core.hpp>

#include <cstring>
#include <thread>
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

// ---- the RP78-KEZ cut-out ----------------------------------------------------------------------

struct CUTOUT {
    CUTOUT() : usb(clock), frame(size_t(1232) * 1026 * 2, 0x5A), image(kBytes)
    {
        camera.m_Transfer16Bit = 1;
        camera.m_RawWidth = 1232;
        camera.m_OffsetX = 4;
        camera.m_ActiveWidth = 1224;
        camera.m_RawLines = 1026;
        camera.m_OffsetY = 2;
        camera.m_ActiveLines = 1024;
    }
    static constexpr size_t kBytes = size_t(1224) * 1024 * 2;
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;  // no camera on the bus
    CRadUvaRP78KEZSdk camera;
    std::vector<uint8_t> frame;
    std::vector<uint8_t> image;
};

CUTOUT& Cutout()
{
    static CUTOUT rig;
    return rig;
}

void BM_kez_cutout_ours(benchmark::State& state)
{
    CUTOUT& rig = Cutout();
    for (auto _ : state) {
        rig.camera.ExtractImage(rig.image.data(), rig.frame.data());
        benchmark::DoNotOptimize(rig.image.data());
    }
}

void BM_kez_cutout_ref(benchmark::State& state)
{
    CUTOUT& rig = Cutout();
    for (auto _ : state) {
        std::memcpy(rig.image.data(), rig.frame.data(), CUTOUT::kBytes);
        benchmark::DoNotOptimize(rig.image.data());
    }
}

// ---- the kind-83 capture thread -------------------------------------------------------------------

struct QN93 {
    QN93() : usb(clock), sim(zmtest::AddSimQN93Camera(usb))
    {
        camera.SetTransfer16Bit(1);
        camera.SetROI(0, 0, 4608, 3288, 0);
    }
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;
    zmtest::SIMKEZCAMERA sim;
    CRadUvaQN93KEZSdk camera;
};

void BM_kez_qn93_capture_ours(benchmark::State& state)
{
    QN93 rig;
    if (rig.camera.StartCapture() != USB2_OK) {
        state.SkipWithError("capture did not start");
        return;
    }
    auto next = [&rig](uint32_t seen) {
        while (rig.camera.m_FrameCount.load() == seen && rig.camera.m_StopFlag.load() == 0)
            std::this_thread::yield();
        return rig.camera.m_FrameCount.load();
    };
    // Not timed: the simulator paints its first frame's pattern, and the
    // ring's first pass touches fresh pages.
    uint32_t seen = next(0);
    for (int32_t slot = 0; slot < rig.camera.m_RingCount; ++slot)
        seen = next(seen);
    for (auto _ : state)
        seen = next(seen);
    if (rig.camera.StopCapture() != USB2_OK)
        state.SkipWithError("a frame read failed");
}

void BM_kez_qn93_capture_ref(benchmark::State& state)
{
    QN93 rig;
    const uint32_t bytes = uint32_t(rig.camera.FrameBytes());
    std::vector<uint8_t> frame(bytes);
    CUsb2Session session(rig.camera.m_Unit);
    USB2_COMMAND_BLOCK request;
    request.bytes[0] = USB2_CMD_REQUEST_FRAME;
    const bool alternate = rig.camera.m_CaptureAlternate.load() != 0;  // the code the capture thread reads with
    auto read = [&] {
        uint32_t moved = 0;
        Usb2PipeTransfer(session.Handle(), USB2_PIPE_COMMAND, USB2_BLOCK_BYTES, request.bytes, &moved, 0);
        const int32_t status = alternate
                                   ? Usb2PipeTransferAlt(session.Handle(), USB2_PIPE_IMAGE, bytes, frame.data(), &moved, 1)
                                   : Usb2PipeTransfer(session.Handle(), USB2_PIPE_IMAGE, bytes, frame.data(), &moved, 1);
        return status == USB2_PRIM_OK && moved == bytes;
    };
    read();  // the simulator paints its first frame's pattern: not timed
    for (auto _ : state) {
        if (!read()) {
            state.SkipWithError("a frame read failed");
            break;
        }
        benchmark::DoNotOptimize(frame.data());
    }
}

// ---- the RH24-KEZ register programme ----------------------------------------------------------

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

// The same blocks as the programme's writes, made beforehand: the simulated
// camera does the same work for both sides.
void BM_kez_programme_rh24_ref(benchmark::State& state)
{
    PROGRAMMERIG rig;
    std::vector<uint32_t> pairs;
    const std::shared_ptr<CUsbDevice> device = rig.usb.Open(rig.sim.device->m_Ports);
    if (!device || !rig.camera.LoadProgramme(pairs) || pairs.size() != kProgrammeWrites) {
        state.SkipWithError("the device did not open or the programme did not load");
        return;
    }
    std::vector<USB2_COMMAND_BLOCK> blocks;
    for (const uint32_t pair : pairs)
        blocks.push_back(Usb2ComposePath(USB2_PATH_SENSOR16_WRITE, pair >> 16, pair & 0xFFFF));
    for (auto _ : state) {
        for (USB2_COMMAND_BLOCK& block : blocks) {
            if (device->Bulk(0x01, block.bytes, USB2_BLOCK_BYTES, USB2_DEFAULT_TIMEOUT_MS).status != USB_COMPLETED) {
                state.SkipWithError("a write failed");
                return;
            }
        }
        rig.sim.device->ClearTranscript();
    }
}

}  // namespace

// ---- the Q75 line reversal (slot 1) on a 20-Mpixel 16-bit frame ---------------------------------

struct REVERSAL {
    REVERSAL() : usb(clock), frame(kPixels * 2), image(kPixels * 2)
    {
        camera.m_Transfer16Bit = 1;
        camera.m_RawWidth = kWidth;
        camera.m_ActiveWidth = kWidth;
        camera.m_RawLines = kHeight;
        camera.m_ActiveLines = kHeight;
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(i * 7);
        cv::setNumThreads(1);
    }
    static constexpr int32_t kWidth = 5472, kHeight = 3648;
    static constexpr size_t kPixels = size_t(kWidth) * kHeight;
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;  // no camera on the bus
    CRadUvaQ75SWIRKEZSdk camera{0};
    std::vector<uint8_t> frame;
    std::vector<uint8_t> image;
};

REVERSAL& Reversal()
{
    static REVERSAL rig;
    return rig;
}

void BM_kez_reverse_lines_ours(benchmark::State& state)
{
    REVERSAL& rig = Reversal();
    for (auto _ : state) {
        rig.camera.ExtractImage(rig.image.data(), rig.frame.data());
        benchmark::DoNotOptimize(rig.image.data());
    }
}

void BM_kez_reverse_lines_ref(benchmark::State& state)
{
    REVERSAL& rig = Reversal();
    const cv::Mat source(REVERSAL::kHeight, REVERSAL::kWidth, CV_16UC1, rig.frame.data());
    cv::Mat destination(REVERSAL::kHeight, REVERSAL::kWidth, CV_16UC1, rig.image.data());
    for (auto _ : state) {
        cv::flip(source, destination, 1);
        benchmark::DoNotOptimize(rig.image.data());
    }
}

BENCHMARK(BM_kez_reverse_lines_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_reverse_lines_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_programme_rh24_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_programme_rh24_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_cutout_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_cutout_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_qn93_capture_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_qn93_capture_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_extract_dropline_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_kez_extract_dropline_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

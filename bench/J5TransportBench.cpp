// The USB3-J5 capture thread on a simulated head of 5520 x 3680 pixels of
// 16 bits (sent as 11040 x 3680 bytes), one frame after another: the frames
// the capture thread puts into its ring, read back by their numbers, against
// a plain loop on the same USB seam that makes the same requests (the
// status poll, the 64-byte status packet, the payload in 512 KiB pieces with
// four queued) and copies each frame once into a ring slot. The capture
// side adds a line with its MB/s, frames a second, the frames dropped (lost
// by the driver, its own count) and the frames the reader skipped: put into
// the ring and superseded before the reader looked, as when the system runs
// the reader, at normal priority, late. The simulated head sends its frames as
// a device would: made once, then only their stamps change, so both sides
// pay the same one move of the payload into their transfer buffer, and the
// rest is theirs. Neither side times its first pass over the ring (the head
// starting, fresh pages).
#include <benchmark/benchmark.h>

#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/TestFx3Table.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr uint16_t kProduct = 0x3150;  // a head whose FPGA holds its settings
constexpr int32_t kRowBytes = 5520 * 2;
constexpr int32_t kRows = 3680;
constexpr size_t kFrameBytes = size_t(kRowBytes) * kRows;
constexpr uint32_t kChunk = 0x80000;
constexpr size_t kQueued = 4;
constexpr int32_t kRingSlots = 4;
constexpr int32_t kWarmUpFrames = kRingSlots;  // one pass over the ring

CFakeClock* g_Clock = nullptr;

void AdvanceClock(uint32_t ms)
{
    g_Clock->Advance(ms);
}

struct RIG {
    RIG() : usb(clock)
    {
        g_Clock = &clock;
        SetSleepFunction(AdvanceClock);
        device = usb.Add(kProduct, "Y54ZELT");
        device->ActAsHead(0);
        device->Fpga().m_Registers[22] = 1;  // the head is ready
    }
    ~RIG() { SetSleepFunction(nullptr); }
    // The cameras' device table, the benchmark's own, not the program's.
    zmtest::CTestFx3Table table{"zmbench-fx3-"};
    CFakeClock clock;
    zmtest::CSimUsbBackend usb;
    std::shared_ptr<zmtest::CSimFx3Device> device;
};

// The counter of the next frame the ring holds after `last`; -1 when the
// capture thread gave up.
int32_t NextFrame(CRadUvaU3J5Base& camera, int32_t last)
{
    for (;;) {
        const int32_t answer = camera.WaitForFrame(3000);
        if (answer == 1)
            return -1;
        if (answer != 3)
            continue;
        int32_t counter = 0;
        camera.GetFrameEx(nullptr, &counter, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1);
        if (counter > last)
            return counter;
    }
}

// One iteration a frame the capture thread read (its counter one up), seen
// in the ring or not; those never seen were lost by the driver or skipped
// by the reader. The reader can fall behind the capture thread (on one core
// a capture thread at real-time priority leaves it only its pauses) and then
// finds several new frames at once: each of them is timed as its share of
// the wait.
void BM_j5_transport_ours(benchmark::State& state)
{
    RIG rig;
    CRadUvaU3J5Base camera;
    camera.CreateDevice(nullptr);
    camera.GetDeviceCount(kProduct);
    camera.SetProductId(kProduct);
    if (camera.SelectAndOpen(0) != 0) {
        state.SkipWithError("the head did not open");
        return;
    }
    camera.Sensor()->m_Geometry.m_RoiWidth = kRowBytes;  // 16-bit pixels as bytes
    camera.Sensor()->m_Geometry.m_RoiHeight = kRows;
    camera.AllocateBuffers();
    camera.StartCapture(0);
    // Not timed: the first frames start the head and touch fresh pages.
    int32_t seen = -1;
    for (int32_t frame = 0; frame < kWarmUpFrames && (frame == 0 || seen >= 0); ++frame)
        seen = NextFrame(camera, seen);
    const int32_t first = seen;
    const uint32_t lostBefore = camera.GetLostFrameCount();
    int64_t unseen = 0;
    int32_t pending = 0;  // frames seen and not yet counted
    double share = 0.0;   // seconds each of them took
    const auto start = std::chrono::steady_clock::now();
    auto since = start;
    for (auto _ : state) {
        if (pending == 0) {
            const int32_t counter = seen < 0 ? -1 : NextFrame(camera, seen);
            if (counter < 0) {
                state.SkipWithError("the capture thread gave up");
                break;
            }
            const auto now = std::chrono::steady_clock::now();
            pending = counter - seen;
            unseen += pending - 1;
            share = std::chrono::duration<double>(now - since).count() / pending;
            since = now;
            seen = counter;
        }
        --pending;
        state.SetIterationTime(share);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t lost = int64_t(camera.GetLostFrameCount() - lostBefore);
    camera.StopCapture(1);
    const double frames = double(seen - first);
    std::fprintf(stderr, "BENCH j5_transport_rate mb_s=%.0f fps=%.1f dropped=%lld reader_skipped=%lld goal_mb_s=400\n",
                 frames * double(kFrameBytes) / 1e6 / seconds, frames / seconds, static_cast<long long>(lost),
                 static_cast<long long>(unseen - lost));
}

// The payload in pieces, four queued; false when a piece did not come whole.
bool ReadPayload(CUsbDevice& device, uint8_t* buffer, uint32_t payload)
{
    std::deque<std::unique_ptr<CUsbBulkTransfer>> queue;
    uint32_t submitted = 0;
    uint32_t received = 0;
    while (received < payload) {
        while (queue.size() < kQueued && submitted < payload) {
            const uint32_t piece = std::min(kChunk, payload - submitted);
            queue.push_back(device.SubmitBulk(0x81, buffer + submitted, piece));
            submitted += piece;
        }
        const uint32_t expected = std::min(kChunk, payload - received);
        if (!queue.front()->Wait(3000) || queue.front()->Result().bytes != expected)
            return false;
        received += expected;
        queue.pop_front();
    }
    return true;
}

void BM_j5_transport_ref(benchmark::State& state)
{
    RIG rig;
    // The size the driver tells the FPGA.
    for (const auto& [reg, value] : {std::pair{68, kRowBytes & 0xFF}, {69, kRowBytes >> 8}, {64, kRows & 0xFF},
                                     {65, kRows >> 8}})
        rig.device->Fpga().m_Registers[reg] = uint8_t(value);
    const std::shared_ptr<CUsbDevice> device = rig.usb.Open(rig.device->m_Ports);
    std::vector<uint8_t> transfer((kRows + 128) * size_t(kRowBytes + 128));
    std::vector<std::vector<uint8_t>> ring(kRingSlots, std::vector<uint8_t>(transfer.size()));
    uint8_t area[64] = {};
    uint8_t status[64] = {};
    int32_t slot = 0;
    auto readFrame = [&] {
        device->Control(0x42, 0xC2, 0, 0, area, sizeof area, 3000);
        uint32_t payload = 0;
        const bool read = device->Bulk(0x81, status, sizeof status, 400).bytes == sizeof status &&
                          (std::memcpy(&payload, status + 16, 4), payload <= transfer.size()) &&
                          ReadPayload(*device, transfer.data(), payload);
        if (!read)
            return false;
        std::memcpy(ring[slot].data(), transfer.data(), kFrameBytes);
        slot = (slot + 1) % kRingSlots;
        benchmark::DoNotOptimize(ring[slot].data());
        return true;
    };
    // Not timed, as on the driver's side: the first frames start the head.
    bool read = true;
    for (int32_t frame = 0; frame < kWarmUpFrames && read; ++frame)
        read = readFrame();
    // Timed by hand as the driver's side is, each frame as it comes.
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!read || !(read = readFrame())) {
            state.SkipWithError("a frame read failed");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

}  // namespace

BENCHMARK(BM_j5_transport_ours)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_j5_transport_ref)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

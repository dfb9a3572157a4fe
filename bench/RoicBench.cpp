// Frames of the ROIC head from the simulated board: the controller's capture
// thread (input flush, request byte, bounded read) against a bare loop on
// the same pty that writes the request and reads 8192 bytes.
#include <benchmark/benchmark.h>

#include "drivers/j5/Roic64Sdk.h"
#include "tests/support/SimRoicBoard.h"

#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using zmtest::CRoicPorts;
using zmtest::CSimRoicBoard;

constexpr size_t kFrameBytes = 8192;

// Time per frame: each turn waits for the capture thread's next frame.
void BM_roic_frames_ours(benchmark::State& state)
{
    CSimRoicBoard board;
    CRoicPorts ports({board.PortPath()});
    CRoic64Sdk roic;
    if (roic.Open(0) != 0 || roic.StartCapture() != 0) {
        state.SkipWithError("the board did not open");
        return;
    }
    int32_t counted = roic.m_FrameCounter.load();
    for (auto _ : state) {
        while (roic.m_FrameCounter.load() <= counted) {
            if (roic.WaitForFrame() == 1) {
                state.SkipWithError("a frame read failed");
                break;
            }
            std::this_thread::yield();
        }
        ++counted;
    }
    roic.StopCapture();
}

void BM_roic_frames_ref(benchmark::State& state)
{
    CSimRoicBoard board;
    const int fd = open(board.PortPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio {};
    if (fd < 0 || tcgetattr(fd, &tio) != 0) {
        state.SkipWithError("the pty did not open");
        return;
    }
    cfmakeraw(&tio);
    cfsetspeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);
    uint8_t frame[kFrameBytes];
    const uint8_t request = '2';
    for (auto _ : state) {
        if (write(fd, &request, 1) != 1)
            break;
        size_t got = 0;
        while (got < kFrameBytes) {
            const ssize_t n = read(fd, frame + got, kFrameBytes - got);
            if (n <= 0)
                break;
            got += size_t(n);
        }
        benchmark::DoNotOptimize(frame);
    }
    close(fd);
}

}  // namespace

BENCHMARK(BM_roic_frames_ours)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_roic_frames_ref)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// Hours of use in a few minutes: one offscreen image window on a simulated
// camera of the tests, live at 30 frames a second, goes through the same
// cycle again and again in one process, as a user would, and what the
// process holds is read after every cycle.
//
// soak_mp4, soak_avi: a short recording (about 300 ms) started and stopped
// on the window's thread, as the main window's toggle does.
// soak_trigger: trigger mode on (three pulses, each frame drawn) and back to
// live; both switches restart the capture off the window's thread, as the
// main window does behind its wait box.
// soak_still: still (the capture stopped on the window's thread, as the
// control panel's still button does) and live again (behind the wait box).
//
// After ZM_SOAK_WARMUP cycles (10) the figures of ZM_SOAK_CYCLES cycles (40)
// are read as slopes (least squares over the cycles): open descriptors,
// threads, heap bytes in use and resident memory per cycle, the allocator's
// heaps and the free bytes it keeps in them (arena_mb, kept_mb: memory freed
// but not given back shows there), and the longest time the window's thread
// spent in one step (an action or one turn of its event loop) outside waits
// run behind a wait box. The process's heap is set up as the program's main
// sets it up, without the benchmarks' steady heap.
#include <benchmark/benchmark.h>

#include "app/WaitProtocol.h"
#include "app/ZurazuzApp.h"
#include "bench/BenchFiles.h"
#include "bench/HeapCounter.h"
#include "platform/HeapArenas.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"
#include "tests/support/ProcessCounts.h"
#include "tests/support/SimCameras.h"
#include "view/ImageDlg.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int32_t kKind = 72;  // a 12-bit USB3-J5 camera of settable size
constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr int32_t kCameraFps = 30;
constexpr auto kRecordingLength = std::chrono::milliseconds(300);
constexpr auto kStepLimit = std::chrono::seconds(20);
constexpr int32_t kTriggerPulses = 3;
constexpr double kMiB = 1024.0 * 1024.0;

int32_t Setting(const char* name, int32_t fallback, int32_t least)
{
    const char* text = std::getenv(name);
    return text ? std::max(least, std::atoi(text)) : fallback;
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_SoakBench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// The process's resident memory.
double ResidentMiB()
{
    long pages = 0, resident = 0;
    if (FILE* file = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(file, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(file);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / kMiB;
}

// What the allocator holds in its heaps (blocks not mapped one by one):
// the bytes taken from the system, and those of them free but kept.
struct SAllocatorHold {
    double heapMiB = 0, freeMiB = 0;
};

SAllocatorHold AllocatorHold()
{
    const struct mallinfo2 info = mallinfo2();
    return {double(info.arena) / kMiB, double(info.fordblks) / kMiB};
}

// The slope of values against their index.
double Slope(const std::vector<double>& values)
{
    const double n = double(values.size());
    if (n < 2)
        return 0.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = 0; i < values.size(); ++i) {
        sx += double(i);
        sy += values[i];
        sxx += double(i) * double(i);
        sxy += double(i) * values[i];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

// The window on its simulated camera, and the window thread's steps timed.
class CSoak {
public:
    CSoak()
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.ReleaseCamera();
        m_Sim = zmtest::InstallSimJ5(camera, kKind);
        m_Sim->source.SetSize(kWidth, kHeight);
        m_Sim->source.SetDepth(8);
        m_Sim->source.SetFrameRate(kCameraFps);
        m_Sim->SetAnswer("SetROI", 1);
        camera.m_Device = 0;
        camera.m_SizeEH = kWidth;
        camera.m_SizeEV = kHeight;
        camera.m_SizeEHS = camera.m_SizeEVS = 0;
        camera.m_SubSample = 0;
        camera.m_Color = 0;
        camera.m_CaptureMode = CAPTURE_LIVE;
        theApp.m_Save.UseGPU = 0;
        m_Window.Create(&m_Host);
        m_Window.setGeometry(0, 0, 800, 600);
        m_Window.LayoutPicture();
    }
    ~CSoak()
    {
        OnWindowThread([this] { m_Window.StopRecording(); });
        OnWindowThread([this] { m_Window.StopCapture(); });
        Application().processEvents();
        theApp.m_Camera[0].ReleaseCamera();
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    }
    CSoak(const CSoak&) = delete;
    CSoak& operator=(const CSoak&) = delete;

    bool Live() { return Restart(CAPTURE_LIVE) && AwaitDrawn(2); }

    // One turn of the window's event loop, timed, with the heartbeat the
    // housekeeping timer gives.
    void Turn()
    {
        const uint32_t now = GetTickCount();
        m_Window.m_Heartbeat = now != 0 ? now : 1;
        OnWindowThread([] { Application().processEvents(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    // An action of the window's thread, timed as one step.
    void OnWindowThread(const std::function<void()>& action)
    {
        const auto start = std::chrono::steady_clock::now();
        action();
        m_LongestPause = std::max(m_LongestPause, std::chrono::steady_clock::now() - start);
    }

    // Work the main window runs behind its wait box, as it does: the box's
    // modal loop turns meanwhile, its time is no pause.
    void BehindWaitBox(const std::function<void()>& work)
    {
        RunBehindWaitDialog(m_WaitDlg, m_WaitEvent, work);
        Turn();
    }

    bool Until(const std::function<bool()>& condition)
    {
        const auto end = std::chrono::steady_clock::now() + kStepLimit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            Turn();
        }
        return true;
    }

    bool AwaitDrawn(int64_t frames)
    {
        const int64_t from = m_Window.m_ProcessedCount.load();
        return Until([&] { return m_Window.m_ProcessedCount.load() >= from + frames; });
    }

    bool Restart(int32_t mode)
    {
        theApp.m_Camera[0].m_CaptureMode = mode;
        int32_t started = 0;
        BehindWaitBox([&] { started = m_Window.StartCapture(); });
        return started == 1;
    }

    bool Record(bool mp4, int32_t cycle)
    {
        theApp.m_Save.FilterIndexRec = mp4 ? RECORD_MP4 : RECORD_AVI;
        const std::string path = m_Folder.Path() + "/r" + std::to_string(cycle) + (mp4 ? ".mp4" : ".avi");
        int started = 0;
        OnWindowThread([&] { started = m_Window.StartRecording(FromUtf8(path).c_str()); });
        if (!started)
            return false;
        const auto end = std::chrono::steady_clock::now() + kRecordingLength;
        Until([&] { return std::chrono::steady_clock::now() >= end; });
        OnWindowThread([this] { m_Window.StopRecording(); });
        // The file is finished off the window's thread: the next cycle's
        // recording waits for it as a user's would.
        std::error_code ignored;
        Until([&] { return !m_Window.IsRecordingFinishing(); });
        std::filesystem::remove(path, ignored);
        return true;
    }

    bool TriggerCycle()
    {
        if (!Restart(CAPTURE_TRIGGER))
            return false;
        for (int32_t pulse = 0; pulse < kTriggerPulses; ++pulse) {
            const int32_t before = m_Window.m_TriggerFrames;
            m_Sim->source.Trigger();
            if (!Until([&] { return m_Window.m_TriggerFrames > before; }))
                return false;
        }
        return Live();
    }

    bool StillCycle()
    {
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
        OnWindowThread([this] { m_Window.StopCapture(); });
        Turn();
        return Live();
    }

    // The simulator logs every call made to it, as the tests read them:
    // the log is the simulator's memory, not the program's.
    void ForgetCameraCalls() { m_Sim->ClearCalls(); }

    double LongestPauseMs() const { return std::chrono::duration<double, std::milli>(m_LongestPause).count(); }
    void ForgetPauses() { m_LongestPause = {}; }

private:
    QWidget m_Host;
    CImageDlg m_Window;
    zmtest::CSimJ5Camera* m_Sim = nullptr;
    CBenchFolder m_Folder{std::filesystem::temp_directory_path(), "zm-soak-"};
    std::chrono::steady_clock::duration m_LongestPause{};
    CLoadingDlg* m_WaitDlg = nullptr;
    std::unique_ptr<CEvent> m_WaitEvent;
};

void Soak(benchmark::State& state, const char* name, const std::function<bool(CSoak&, int32_t)>& cycle)
{
    Application();
    const int32_t warmUp = Setting("ZM_SOAK_WARMUP", 10, 1);
    const int32_t cycles = Setting("ZM_SOAK_CYCLES", 40, 5);
    for (auto _ : state) {
        CSoak soak;
        if (!soak.Live()) {
            state.SkipWithError("the capture did not start");
            break;
        }
        std::vector<double> fds, threads, heap, rss, arena, kept;
        bool ok = true;
        for (int32_t i = 0; ok && i < warmUp + cycles; ++i) {
            if (i == warmUp)
                soak.ForgetPauses();
            ok = cycle(soak, i);
            soak.ForgetCameraCalls();
            if (i >= warmUp) {
                fds.push_back(double(zmtest::OpenDescriptors()));
                threads.push_back(double(zmtest::ProcessThreads()));
                heap.push_back(double(g_Live.load()) / kMiB);
                rss.push_back(ResidentMiB());
                const SAllocatorHold hold = AllocatorHold();
                arena.push_back(hold.heapMiB);
                kept.push_back(hold.freeMiB);
            }
        }
        if (!ok) {
            state.SkipWithError((std::string(name) + ": a cycle did not finish").c_str());
            break;
        }
        state.counters["fds_per_cycle"] = Slope(fds);
        state.counters["threads_per_cycle"] = Slope(threads);
        state.counters["mb_per_cycle"] = Slope(heap);
        state.counters["rss_mb_per_cycle"] = Slope(rss);
        state.counters["arena_mb_per_cycle"] = Slope(arena);
        state.counters["kept_mb_per_cycle"] = Slope(kept);
        state.counters["longest_pause_ms"] = soak.LongestPauseMs();
        state.counters["cycles"] = cycles;
    }
}

void BM_soak_mp4(benchmark::State& state)
{
    Soak(state, "soak_mp4", [](CSoak& soak, int32_t i) { return soak.Record(true, i); });
}

void BM_soak_avi(benchmark::State& state)
{
    Soak(state, "soak_avi", [](CSoak& soak, int32_t i) { return soak.Record(false, i); });
}

void BM_soak_trigger(benchmark::State& state)
{
    Soak(state, "soak_trigger", [](CSoak& soak, int32_t) { return soak.TriggerCycle(); });
}

void BM_soak_still(benchmark::State& state)
{
    Soak(state, "soak_still", [](CSoak& soak, int32_t) { return soak.StillCycle(); });
}

}  // namespace

// One run each is minutes long: one iteration, the repetitions of bench.sh
// add their cycles to the same process.
BENCHMARK(BM_soak_mp4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_soak_avi)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_soak_trigger)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_soak_still)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // The program's heap, as its main sets it up.
    LimitHeapArenas();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

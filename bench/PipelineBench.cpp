// Frame processing and the whole live pipeline.
//
// process_colour12, process_mono20: one ProcessFrame of the image window
// against OpenCV doing the same steps on one thread (defect pass, colour
// conversion or bit reduction, tone table, the still's copy).
// pipeline_mono20, pipeline_colour12: the whole pipeline of an offscreen
// window (capture thread, workers, display thread) on a simulated camera
// of the tests producing frames at 60 a second, with the worker and slot
// counts the frame size gives (one worker, three slots), Fit into
// 1920 x 1080, reporting processed_fps, displayed_fps (both after a
// warm-up of two seconds), dropped (frames captured but never processed)
// peak_mb and allocs_per_frame (heap allocations of the display path, the
// workers and the display thread, per drawn frame after the warm-up).
// pipeline_mono20_ratio2, pipeline_colour12_ratio2: the same with the
// window on a screen of scale 2 (the offscreen platform is given a second
// screen of device pixel ratio 2), so that it composes 3840 x 2160 device
// pixels. ZM_PIPELINE_SECONDS shortens the 20-second runs (5 at least).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "app/ZurazuzApp.h"
#include "bench/HeapCounter.h"
#include "platform/TickCount.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/SimCameras.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QScreen>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// 12-bit USB3-J5 kinds: 60 has a 4000 x 3000 sensor; 72 takes its frame
// size from the camera head, here 5472 x 3648.
constexpr int32_t kColourKind = 60;
constexpr int32_t kMonoKind = 72;
constexpr int32_t kColourWidth = 4000, kColourHeight = 3000;
constexpr int32_t kMonoWidth = 5472, kMonoHeight = 3648;
constexpr int32_t kDefectThreshold = 40;
constexpr int32_t kCameraFps = 60;
// The rates are read after the pipeline's start (threads starting, the
// rings' pages first touched); the drops count from the start.
constexpr auto kWarmUp = std::chrono::seconds(2);
// The threads of the display path, by the names the window gives them.
constexpr const char* kDisplayPathThreads[] = {"-worker", "-display", nullptr};

struct SETUP {
    int32_t Kind;
    int32_t Color;
    int32_t Width;
    int32_t Height;
    int32_t Gamma;
};
constexpr SETUP kColour = {kColourKind, 2, kColourWidth, kColourHeight, 150};
constexpr SETUP kMono = {kMonoKind, 1, kMonoWidth, kMonoHeight, 100};

// The camera of window 1 as the capture start leaves it, with a simulated
// driver object that answers the default size.
void SetUpCamera(const SETUP& setup)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.DestroySdkObject();
    zmtest::CRecordingJ5* j5 = zmtest::InstallJ5(camera, setup.Kind);
    j5->SetAnswer("GetMaxWidth", setup.Width);
    j5->SetAnswer("GetMaxHeight", setup.Height);
    camera.m_Color = setup.Color;
    camera.m_Gamma = setup.Gamma;
    camera.m_Contrast = camera.m_Sharpness = camera.m_Brightness = camera.m_Hue = camera.m_Saturation = 0;
    camera.m_BayerRGain = camera.m_BayerGGain = camera.m_BayerBGain = 100;
    camera.m_BayerMode = BAYER_PHASE_BG;
    camera.m_CaptureMode = CAPTURE_LIVE;
    camera.PublishFrameSettings();
    // The program's feature word (OpenCV's names for these bits clash with
    // ours, so the word is built here): SSE2 0x04, SSE3 0x10, AVX 0x40.
    const int32_t features = (__builtin_cpu_supports("sse2") ? 0x04 : 0) | (__builtin_cpu_supports("sse3") ? 0x10 : 0) |
                             (__builtin_cpu_supports("avx") ? 0x40 : 0);
    theApp.m_CpuFeatures[0] = theApp.m_CpuFeatures[1] = features;
}

// The rings of a window for the setup: more than 10,000,000 pixels give one
// worker and three slots. Every slot holds the same test frame.
void PrepareWindow(CImageDlg& window, const SETUP& setup)
{
    window.m_WorkerCount = 1;
    window.m_SlotCount = 3;
    cv::RNG rng(7);
    for (int32_t n = 0; n < 3; ++n) {
        window.m_DisplayImage[n].Create(setup.Width, setup.Height, setup.Color == 2 ? 24 : 8);
        window.m_DataImage[n].Create(setup.Width, setup.Height, setup.Color == 2 ? 8 : 16);
        CDibImage& data = window.m_DataImage[n];
        cv::Mat view(data.m_Height, data.m_Width, setup.Color == 2 ? CV_8UC1 : CV_16UC1, data.m_pBits,
                     size_t(data.m_Stride));
        rng.fill(view, cv::RNG::UNIFORM, 0, setup.Color == 2 ? 256 : 65536);
    }
    window.m_Still.Replace(setup.Color == 1 ? window.m_DataImage[0] : window.m_DisplayImage[0]);
    window.ResetProcessedFrame();
}

// The offscreen platform's screens: one of scale 1 and, to its right, one
// of scale 2, both 1920 x 1080 window units.
constexpr char kScreens[] =
    R"({"screens": [{"name": "scale1", "x": 0, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,)"
    R"( "logicalBaseDpi": 96, "dpr": 1},)"
    R"( {"name": "scale2", "x": 1920, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96,)"
    R"( "logicalBaseDpi": 96, "dpr": 2}]})";

// The offscreen platform with kScreens, from a file that the platform
// reads as the application starts and that goes once it has.
std::string WriteScreens()
{
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/zm-bench-screens-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return {};
    const bool written = write(fd, kScreens, sizeof kScreens - 1) == ssize_t(sizeof kScreens - 1);
    close(fd);
    if (!written) {
        unlink(path.c_str());
        return {};
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    return path;
}

QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench_PipelineBench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
    return application;
}

// ---- one frame --------------------------------------------------------------------------

void ProcessOurs(benchmark::State& state, const SETUP& setup)
{
    Application();
    SetUpCamera(setup);
    CImageDlg window;
    PrepareWindow(window, setup);
    CDibImage source(window.m_DataImage[0]);
    // One pass before the timed ones: the still and the working buffers are
    // made and their pages touched, as the reference's are.
    std::memcpy(window.m_DataImage[0].m_pBits, source.m_pBits, source.ImageSize());
    window.ProcessFrame(0);
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(window.m_DataImage[0].m_pBits, source.m_pBits, source.ImageSize());
        state.ResumeTiming();
        window.ProcessFrame(0);
    }
    theApp.m_Camera[0].DestroySdkObject();
}

// The defect pass: a pixel at least the threshold away from the mean of
// its four neighbours at distance d takes that mean. The working images
// are kept from pass to pass, as the program keeps its buffers.
class CDefectPassRef {
public:
    explicit CDefectPassRef(int distance) : m_Kernel(cv::Mat::zeros(2 * distance + 1, 2 * distance + 1, CV_32F))
    {
        m_Kernel.at<float>(0, distance) = m_Kernel.at<float>(2 * distance, distance) = 0.25f;
        m_Kernel.at<float>(distance, 0) = m_Kernel.at<float>(distance, 2 * distance) = 0.25f;
    }
    void Run(cv::Mat& image)
    {
        cv::filter2D(image, m_Mean, -1, m_Kernel);
        cv::absdiff(image, m_Mean, m_Difference);
        cv::compare(m_Difference, kDefectThreshold, m_Mask, cv::CMP_GE);
        m_Mean.copyTo(image, m_Mask);
    }

private:
    cv::Mat m_Kernel, m_Mean, m_Difference, m_Mask;
};

void BM_process_colour12_ours(benchmark::State& state)
{
    ProcessOurs(state, kColour);
}

void BM_process_colour12_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat source(kColourHeight, kColourWidth, CV_8UC1), raw, bgr, still;
    cv::RNG(7).fill(source, cv::RNG::UNIFORM, 0, 256);
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        table.at<uint8_t>(i) = cv::saturate_cast<uint8_t>(255.0 * std::pow(i / 255.0, 100.0 / 150.0));
    CDefectPassRef defects(2);
    const auto pass = [&] {
        defects.Run(raw);
        cv::cvtColor(raw, bgr, cv::COLOR_BayerBG2BGR);
        cv::LUT(bgr, table, bgr);
        bgr.copyTo(still);
    };
    source.copyTo(raw);
    pass();  // untimed, as the program's first pass
    for (auto _ : state) {
        state.PauseTiming();
        source.copyTo(raw);
        state.ResumeTiming();
        pass();
    }
}

void BM_process_mono20_ours(benchmark::State& state)
{
    ProcessOurs(state, kMono);
}

void BM_process_mono20_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat data(kMonoHeight, kMonoWidth, CV_16UC1), display, still;
    cv::RNG(7).fill(data, cv::RNG::UNIFORM, 0, 65536);
    CDefectPassRef defects(2);
    const auto pass = [&] {
        data.convertTo(display, CV_8U, 1.0 / 16);
        defects.Run(display);
        data.copyTo(still);
    };
    pass();  // untimed, as the program's first pass
    for (auto _ : state)
        pass();
}

// ---- the whole pipeline -------------------------------------------------------------------

// Counts the frames the workers finish (the multi-focus feed sees each).
class CCountingTool : public IMultiFocusTool {
public:
    void ProcessFrame(const CDibImage*) override { m_Frames.fetch_add(1); }
    std::atomic<int64_t> m_Frames{0};
};

// Camera 0 as a simulated camera of the kind producing frames of the setup
// at 60 a second, unit 0 present, live mode.
zmtest::CSimJ5Camera* SetUpSimulatedCamera(const SETUP& setup)
{
    SetUpCamera(setup);
    CCameraContext& camera = theApp.m_Camera[0];
    camera.ReleaseCamera();
    zmtest::CSimJ5Camera* sim = zmtest::InstallSimJ5(camera, setup.Kind);
    sim->source.SetSize(setup.Width, setup.Height);
    sim->source.SetDepth(setup.Color == 1 ? 16 : 8);
    sim->source.SetFrameRate(kCameraFps);
    sim->SetAnswer("SetROI", 1);
    camera.m_Device = 0;
    camera.m_SizeEH = setup.Width;
    camera.m_SizeEV = setup.Height;
    camera.m_SubSample = 0;
    camera.m_Color = setup.Color;
    camera.m_CaptureMode = CAPTURE_LIVE;
    return sim;
}

// The heartbeat as the housekeeping timer stamps it: the time now (an old
// stamp makes the capture thread pause).
void Stamp(CImageDlg& window)
{
    const uint32_t now = GetTickCount();
    window.m_Heartbeat = now != 0 ? now : 1;
}

// The screen of that device pixel ratio; null when the platform has none.
QScreen* ScreenOfRatio(double ratio)
{
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() == ratio)
            return screen;
    return nullptr;
}

void Pipeline(benchmark::State& state, const SETUP& setup, double ratio = 1.0)
{
    QApplication& application = Application();
    QScreen* screen = ScreenOfRatio(ratio);
    if (!screen) {
        state.SkipWithError("no screen of that scale");
        return;
    }
    const char* seconds = std::getenv("ZM_PIPELINE_SECONDS");
    const auto runTime = std::chrono::seconds(seconds ? std::max(5, std::atoi(seconds)) : 20);
    theApp.m_Zoom[0] = 0;
    for (auto _ : state) {
        SetUpSimulatedCamera(setup);
        QWidget host;
        host.setScreen(screen);
        CImageDlg window;
        window.Create(&host);
        window.setGeometry(0, 0, 1920, 1080);
        window.LayoutPicture();
        if (window.GetViewState().Ratio != ratio) {
            state.SkipWithError("the window does not draw at the screen's scale");
            break;
        }
        Stamp(window);
        g_Peak.store(g_Live.load());
        CCountingTool counter;
        g_pMultiFocusDlg.store(&counter);
        if (window.StartCapture() != 1) {
            state.SkipWithError("the capture did not start");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const auto end = start + runTime;
        const auto steady = start + kWarmUp;
        int64_t processedAtSteady = -1;
        double displayed = 0.0;
        int32_t samples = 0;
        // The display rate covers the second before; the first whole second
        // after the warm-up is read half a second later.
        auto sampleAt = steady + std::chrono::milliseconds(1500);
        while (std::chrono::steady_clock::now() < end) {
            // The housekeeping timer's heartbeat and the queued repaints.
            Stamp(window);
            application.processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (processedAtSteady < 0 && std::chrono::steady_clock::now() >= steady) {
                processedAtSteady = counter.m_Frames.load();
                CountAllocationsOf(kDisplayPathThreads);
            }
            if (std::chrono::steady_clock::now() >= sampleAt) {
                displayed += window.m_DisplayFps.load();
                ++samples;
                sampleAt += std::chrono::seconds(1);
            }
        }
        const int64_t captured = window.m_CaptureCount.load();
        const int64_t processed = counter.m_Frames.load();
        const int64_t allocs = g_ThreadAllocs.load();
        CountAllocationsOf(nullptr);
        const double elapsed =
            double(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - steady)
                       .count()) /
            1000.0;
        window.StopCapture();
        ReleaseMultiFocusDlg();
        state.counters["processed_fps"] = double(processed - std::max<int64_t>(processedAtSteady, 0)) / elapsed;
        state.counters["displayed_fps"] = samples ? displayed / samples : 0.0;
        state.counters["dropped"] = double(std::max<int64_t>(captured - processed, 0));
        state.counters["peak_mb"] = double(g_Peak.load()) / (1024.0 * 1024.0);
        const double drawn = state.counters["displayed_fps"] * elapsed;
        state.counters["allocs_per_frame"] = drawn >= 1.0 ? double(allocs) / drawn : 0.0;
        application.processEvents();
        theApp.m_Camera[0].ReleaseCamera();
    }
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
}

void BM_pipeline_mono20(benchmark::State& state)
{
    Pipeline(state, kMono);
}

void BM_pipeline_colour12(benchmark::State& state)
{
    Pipeline(state, kColour);
}

void BM_pipeline_mono20_ratio2(benchmark::State& state)
{
    Pipeline(state, kMono, 2.0);
}

void BM_pipeline_colour12_ratio2(benchmark::State& state)
{
    Pipeline(state, kColour, 2.0);
}

}  // namespace

BENCHMARK(BM_process_colour12_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_process_colour12_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_process_mono20_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_process_mono20_ref)->Unit(benchmark::kMillisecond);
// One run of the pipeline is longer than the least time of a benchmark: one
// iteration each (a fixed count or real time would add to the names the
// summary looks for).
BENCHMARK(BM_pipeline_mono20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pipeline_colour12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pipeline_mono20_ratio2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pipeline_colour12_ratio2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::string screens = WriteScreens();
    if (screens.empty())
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    Application();
    if (!screens.empty())
        unlink(screens.c_str());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Recording at 1920 x 1080: the AVI writer against plain write() calls of
// the same bytes and chunks; the MP4 writer's encoding rate; and the longest
// time the display thread spends handing a frame to an MP4 recording, against
// one frame's memcpy.
#include "bench/QtBenchMain.h"
#include "bench/BenchFiles.h"
#include "app/ZurazuzApp.h"
#include "media/AviWriter.h"
#include "media/Mp4Writer.h"
#include "platform/WideText.h"
#include "view/ImageDlg.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kAviFrames = 30;
// Ten seconds of video: the pipeline's start and the encoder's flush at the
// finish weigh little against the rate itself.
constexpr int kEncodeFrames = 300;
constexpr int kStallSeconds = 10;
constexpr int kFeedFps = 30;

// Files go to a folder of their own, removed when the program ends.
std::string InFolder(const std::string& name)
{
    static const CBenchFolder folder(std::filesystem::temp_directory_path(), "zm-rec-bench-");
    return folder.Path() + "/" + name;
}

// A frame with gradients and a little noise, bottom-up, bytesPerPixel wide.
const std::vector<uint8_t>& Frame(int bytesPerPixel)
{
    static std::vector<uint8_t> frames[5];
    std::vector<uint8_t>& frame = frames[bytesPerPixel];
    if (frame.empty()) {
        const size_t stride = size_t(kWidth * bytesPerPixel + 3) / 4 * 4;
        frame.resize(stride * kHeight);
        uint32_t noise = 1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth * bytesPerPixel; ++x) {
                noise = noise * 1664525u + 1013904223u;
                frame[size_t(y) * stride + size_t(x)] = uint8_t((x / 7 + y / 5 + (noise >> 29)) & 255);
            }
    }
    return frame;
}

void BM_AviWrite_ours(benchmark::State& state)
{
    const std::u16string path = FromUtf8(InFolder("ours.avi"));
    const auto& frame = Frame(3);
    for (auto _ : state) {
        CAviWriter writer;
        writer.m_Width = kWidth;
        writer.m_Height = kHeight;
        writer.m_Rate = 30;
        if (!writer.Open(path.c_str()))
            std::abort();
        for (int i = 0; i < kAviFrames; ++i)
            if (!writer.WriteFrame(frame.data()))
                std::abort();
        writer.m_Rate = 3000;
        writer.Close();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kAviFrames * int64_t(frame.size()));
}

void WriteAll(int handle, const void* data, size_t bytes)
{
    if (::write(handle, data, bytes) != ssize_t(bytes))
        std::abort();
}

// The same file as plain writes: header, each frame's chunk header and data,
// the two indexes.
void BM_AviWrite_ref(benchmark::State& state)
{
    const std::string path = InFolder("ref.avi");
    const auto& frame = Frame(3);
    const std::vector<uint8_t> header(18432, 1);
    const uint32_t chunk[2] = {0x62643030, uint32_t(frame.size())};
    const std::vector<uint8_t> index(32 + 8 * kAviFrames + 8 + 16 * kAviFrames, 2);
    for (auto _ : state) {
        const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (handle < 0)
            std::abort();
        WriteAll(handle, header.data(), header.size());
        for (int i = 0; i < kAviFrames; ++i) {
            WriteAll(handle, chunk, sizeof chunk);
            WriteAll(handle, frame.data(), frame.size());
        }
        WriteAll(handle, index.data(), index.size());
        ::close(handle);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kAviFrames * int64_t(frame.size()));
}

// Figures of the benchmarks without a reference, printed once at the end.
struct FIGURES {
    std::vector<double> EncodeFps;
    std::vector<double> StallMs;
    std::vector<double> TypicalMs;
    std::string Preset;
    ~FIGURES()
    {
        auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v.empty() ? 0.0 : v[v.size() / 2];
        };
        if (!EncodeFps.empty())
            std::fprintf(stderr, "BENCH Mp4Encode encode_fps=%.1f goal_fps=30 speed_preset=%s\n", median(EncodeFps),
                         Preset.empty() ? "default" : Preset.c_str());
        if (!StallMs.empty())
            std::fprintf(stderr, "BENCH Mp4Stall max_write_ms=%.3f median_write_ms=%.3f limit_ms=33\n", median(StallMs),
                         median(TypicalMs));
    }
} g_Figures;

void BM_Mp4Encode(benchmark::State& state)
{
    const std::u16string path = FromUtf8(InFolder("encode.mp4"));
    const auto& frame = Frame(4);
    for (auto _ : state) {
        CMp4Writer writer;
        if (const char* preset = std::getenv("ZM_X264_PRESET"))
            writer.SetSpeedPreset(preset);  // to compare presets by hand
        if (!writer.Open(path.c_str(), kWidth, kHeight, 30, 8000000, 0))
            std::abort();
        g_Figures.Preset = writer.GetSpeedPreset();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEncodeFrames; ++i)
            while (!writer.WriteFrame(frame.data(), kWidth * 4))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!writer.Finalize())
            std::abort();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        g_Figures.EncodeFps.push_back(kEncodeFrames / seconds);
        state.SetIterationTime(seconds);
    }
}

// The display thread's hand-over of 1080p frames to an MP4 recording at
// 30 fps for 10 s: the longest single call.
void BM_Mp4Stall_ours(benchmark::State& state)
{
    CImageDlg window;
    window.m_CameraIndex = 0;
    window.m_DisplayFps = kFeedFps;
    for (CDibImage& image : window.m_DisplayImage)
        image.CreateMemory(kWidth, kHeight, 24);
    const auto& frame = Frame(3);
    std::memcpy(window.m_DisplayImage[0].m_pBits, frame.data(), frame.size());
    theApp.m_Save.FilterIndexRec = 1;
    theApp.m_Save.UseGPU = 0;
    CopyText(theApp.m_CurDir[0], FromUtf8(InFolder("")));
    for (auto _ : state) {
        if (!window.StartRecording(FromUtf8(InFolder("stall.mp4")).c_str()))
            std::abort();
        double longest = 0;
        std::vector<double> calls;
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < kStallSeconds * kFeedFps; ++i) {
            std::this_thread::sleep_until(next);
            next += std::chrono::microseconds(1000000 / kFeedFps);
            const auto start = std::chrono::steady_clock::now();
            window.WriteRecordingFrame(0);
            const double call = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, call);
            calls.push_back(call * 1000);
        }
        window.StopRecording();
        std::filesystem::remove(InFolder("stall.mp4"));
        g_Figures.StallMs.push_back(longest * 1000);
        std::sort(calls.begin(), calls.end());
        g_Figures.TypicalMs.push_back(calls[calls.size() / 2]);
        state.SetIterationTime(longest);
    }
}

// The longest of 30 memcpy calls of one 32-bit frame, the same way timed.
void BM_Mp4Stall_ref(benchmark::State& state)
{
    const auto& frame = Frame(4);
    std::vector<uint8_t> copy(frame.size());
    for (auto _ : state) {
        double longest = 0;
        for (int i = 0; i < kFeedFps; ++i) {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(copy.data(), frame.data(), frame.size());
            benchmark::DoNotOptimize(copy.data());
            longest = std::max(longest, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        state.SetIterationTime(longest);
    }
}

}  // namespace

BENCHMARK(BM_AviWrite_ours)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_AviWrite_ref)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mp4Encode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Mp4Stall_ours)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(BM_Mp4Stall_ref)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

int main(int argc, char** argv)
{
    return RunBenchmarksWithQt(argc, argv);
}

// Defect masks on a 4000 x 3000 16-bit frame:
//   FlatField16: our flat field against OpenCV on one thread (subtract,
//     multiply, divide, convert back);
//   DefectFillWorst: the fill with every inner pixel flagged against our
//     flat field of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <opencv2/core.hpp>
#include <random>

#include "view/DefectMask.h"

namespace {

// Times two passes that change the frame in place, the flat field and the defect fill, each next
// to a reference run. Data() builds the random images on first use and the benchmarks then share
// them, so what one leaves in the frame or the defect maps is still there for the next. Each
// benchmark makes one untimed pass before its loop, so first-use costs stay out of the figures.
constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr double kScale = 65536.0;  // 16 data bits

void FillRandom(CDibImage& image, int low, int high, uint32_t seed)
{
    // The fixed seed gives a build the same pixels on every run. Filling goes row by row through
    // Row(y), which leaves any stride padding alone.
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(low, high);
    for (int y = 0; y < image.m_Height; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(image.Row(y));
        for (int x = 0; x < image.m_Width; ++x)
            row[x] = uint16_t(value(rng));
    }
}

// Mask set 1 with camera-like references and a frame between them.
struct MASKBENCH {
    DEFECTMASK sets[2];
    CDibImage original;
    CDibImage frame;

    MASKBENCH()
    {
        DEFECTMASK& set = sets[1];
        set.DarkFrame.CreateMemory(kWidth, kHeight, 16);
        set.BrightFrame.CreateMemory(kWidth, kHeight, 16);
        // The two ranges must not meet: bright minus dark is at least 40000 - 3000 = 37000, so the
        // division by that difference never sees zero.
        FillRandom(set.DarkFrame, 500, 3000, 1);
        FillRandom(set.BrightFrame, 40000, 65535, 2);
        original.CreateMemory(kWidth, kHeight, 16);
        FillRandom(original, 0, 65535, 3);
        frame.Copy(&original);
    }
};

MASKBENCH& Data()
{
    static MASKBENCH data;
    return data;
}

cv::Mat View(const CDibImage& image)
{
    // Wraps the image's own pixels without a copy, so the image must outlive the Mat and must be
    // 16-bit. The stride is passed as the row step.
    return cv::Mat(image.m_Height, image.m_Width, CV_16U, image.m_pBits, size_t(image.m_Stride));
}

const FLATFIELDPARAM kParam = {0, 0, 0, 0, 0, 16, 0};

}  // namespace

static void BM_FlatField16_ours(benchmark::State& state)
{
    MASKBENCH& data = Data();
    ApplyFlatField(data.frame, data.sets, kParam);
    for (auto _ : state) {
        state.PauseTiming();
        // The flat field overwrites the frame, so the input is put back, off the clock, before
        // each timed pass.
        std::memcpy(data.frame.m_pBits, data.original.m_pBits, data.frame.ImageSize());
        state.ResumeTiming();
        ApplyFlatField(data.frame, data.sets, kParam);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlatField16_ours)->Unit(benchmark::kMillisecond);

static void BM_FlatField16_ref(benchmark::State& state)
{
    cv::setNumThreads(1);
    MASKBENCH& data = Data();
    const cv::Mat pixels = View(data.original);
    const cv::Mat dark = View(data.sets[1].DarkFrame);
    const cv::Mat bright = View(data.sets[1].BrightFrame);
    cv::Mat numerator, range, quotient, result;
    auto run = [&] {
        // Works in float so that a pixel below dark stays negative until the final conversion
        // saturates it to 0. Pixel 20000, dark 1000 and bright 41000 give 19000 * 65536 / 40000 =
        // 31129.6, stored as 31130.
        cv::subtract(pixels, dark, numerator, cv::noArray(), CV_32F);
        cv::multiply(numerator, cv::Scalar(kScale), numerator);
        cv::subtract(bright, dark, range, cv::noArray(), CV_32F);
        cv::divide(numerator, range, quotient);
        quotient.convertTo(result, CV_16U);
    };
    run();
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FlatField16_ref)->Unit(benchmark::kMillisecond);

static void BM_DefectFillWorst_ours(benchmark::State& state)
{
    MASKBENCH& data = Data();
    DEFECTMASK& set = data.sets[1];
    set.HotMap.CreateMemory(kWidth, kHeight, 16);
    set.DeadMap.CreateMemory(kWidth, kHeight, 16);
    // Flags the whole map, border included, and the flags stay in the shared set after this
    // benchmark ends.
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(set.HotMap.Row(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = 1;
    }
    FillDefectPixels16(data.frame, set);
    for (auto _ : state) {
        FillDefectPixels16(data.frame, set);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DefectFillWorst_ours)->Unit(benchmark::kMillisecond);

// The work the fill is measured against: one flat field of the same frame.
static void BM_DefectFillWorst_ref(benchmark::State& state)
{
    MASKBENCH& data = Data();
    ApplyFlatField(data.frame, data.sets, kParam);
    for (auto _ : state) {
        // No restore here: each pass works on the frame the previous one left, which keeps the
        // copy out of the loop.
        ApplyFlatField(data.frame, data.sets, kParam);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DefectFillWorst_ref)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

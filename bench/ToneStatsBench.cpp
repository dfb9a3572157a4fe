// Tone mapping, grey conversion, binarisation and statistics against OpenCV,
// both single-threaded, on a 3648 x 2736 frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "imaging/ApplyLut.h"
#include "imaging/Binarize.h"
#include "imaging/ImageStats.h"

namespace {

// A frame is 3648 x 2736 = 9,980,928 pixels. Rows take 3648 bytes in grey, 7296 at 16 bits and
// 10944 in colour, all multiples of 4, so these sizes need no padding to reach a 4-byte row
// alignment.
constexpr int kWidth = 3648;
constexpr int kHeight = 2736;

// A camera-like frame: smooth shading, a few objects with sharp edges, and
// sensor noise.
cv::Mat MakeFrame()
{
    cv::Mat bgr(kHeight, kWidth, CV_8UC3);
    // The fixed seed gives the same noise sequence on each run, so timings of data-dependent code
    // can be compared from one run to the next.
    std::mt19937 rng(1);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = bgr.ptr<uint8_t>(y);
        for (int x = 0; x < kWidth; ++x) {
            // The shading stays within 90 +/- 60, that is 30 to 150, before the objects are added.
            float base = 90.0f + 60.0f * std::sin(x * 0.002f) * std::cos(y * 0.003f);
            // A disc of radius 500 around (1200, 1300). It ends before x = 1700 and the bars start
            // at x = 2401, so a pixel never gets both offsets.
            const bool disc = (x - 1200) * (x - 1200) + (y - 1300) * (y - 1300) < 500 * 500;
            const bool bar = x > 2400 && x < 3000 && (y / 200) % 2 == 0;
            if (disc)
                base += 70.0f;
            if (bar)
                base -= 60.0f;
            for (int c = 0; c < 3; ++c) {
                // The channels get the factors 0.8, 1.0 and 1.2 in B, G, R order, so the frame is
                // not neutral grey, and each channel draws its own noise.
                const float v = base * (0.8f + 0.2f * c) + noise(rng);
                // The clamp is needed: at x = 2401, y = 0 the shading is about 30 and the bar
                // takes 60 off, so the base is about -30 and has to be stored as 0.
                row[3 * x + c] = cv::saturate_cast<uint8_t>(v);
            }
        }
    }
    return bgr;
}

const cv::Mat& FrameBgr()
{
    // Built on the first call and then shared by the benchmarks of this program. Describe hands
    // out a writable pointer to these pixels, so a kernel must take the frame as its source only,
    // or later benchmarks would measure other data.
    static const cv::Mat frame = MakeFrame();
    return frame;
}

const cv::Mat& FrameGrey()
{
    static const cv::Mat grey = [] {
        cv::Mat g;
        cv::cvtColor(FrameBgr(), g, cv::COLOR_BGR2GRAY);
        return g;
    }();
    return grey;
}

IMGDESC Describe(const cv::Mat& m)
{
    // Bits per pixel over all channels: 8 for CV_8UC1, 16 for CV_16UC1 and 24 for CV_8UC3.
    const int32_t bits = int32_t(m.elemSize() * 8);
    // The descriptor borrows the pixels, so the cv::Mat has to outlive it and must not be
    // reallocated meanwhile. The last four values make the region the whole picture.
    return {IMGDESC_SIZE, m.cols, m.rows, int32_t(m.step), bits, m.data, {0, 0, m.cols, m.rows}};
}

// The cast goes through void*, so the compiler cannot check that the block is of the type the
// called function expects. The caller has to pair them: IMGLUTPARAM with ImgApplyLut, IMGCONVPARAM
// with the conversions, IMGSTATPARAM with the statistics.
IMGPARAM* Header(void* block) { return static_cast<IMGPARAM*>(block); }

// One untimed run first: it makes the shared frames and touches every
// output page, so that both sides are timed on warm memory.
template <class Run>
void Loop(benchmark::State& state, Run run)
{
    FrameBgr();
    FrameGrey();
    run();
    for (auto _ : state) {
        run();
        // Makes the compiler treat the output as read by someone, so that the writes of a run are
        // not dropped as dead stores.
        benchmark::ClobberMemory();
    }
}

// The setting holds for the whole process and stays in force after the benchmark that made it.
void SingleThreadedReference() { cv::setNumThreads(1); }

// A brightening curve, 255 * (i / 255)^0.6, cut to an integer: 0 stays 0, 64 becomes 111, 128
// becomes 168 and 255 stays 255.
std::vector<uint8_t> SomeTable()
{
    std::vector<uint8_t> t(256);
    for (int i = 0; i < 256; ++i)
        t[i] = uint8_t(255.0 * std::pow(i / 255.0, 0.6));
    return t;
}

}  // namespace

static void BM_Lut8_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    IMGDESC s = Describe(FrameGrey()), d = Describe(dst);
    // The parameter block keeps only a pointer to this table, so the table must live until Loop
    // returns.
    const std::vector<uint8_t> table = SomeTable();
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = LUT_TABLE;
    p.lutGrey = table.data();
    Loop(state, [&] { ImgApplyLut(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Lut8_ours)->Unit(benchmark::kMillisecond);

static void BM_Lut8_ref(benchmark::State& state)
{
    SingleThreadedReference();
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    const std::vector<uint8_t> table = SomeTable();
    // The matrix wraps the table without copying it. The constructor wants a writable pointer,
    // hence the const_cast; cv::LUT only reads it.
    const cv::Mat lut(1, 256, CV_8UC1, const_cast<uint8_t*>(table.data()));
    Loop(state, [&] { cv::LUT(FrameGrey(), lut, dst); });
}
BENCHMARK(BM_Lut8_ref)->Unit(benchmark::kMillisecond);

// Without a reference of its own; BM_Lut8_ours runs the same entry point on the same source with a
// ready table and is the figure to hold it against.
static void BM_Gamma8_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    IMGDESC s = Describe(FrameGrey()), d = Describe(dst);
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = LUT_GAMMA;
    p.gamma = 60;
    Loop(state, [&] { ImgApplyLut(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Gamma8_ours)->Unit(benchmark::kMillisecond);

static void BM_Grey_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    IMGDESC s = Describe(FrameBgr()), d = Describe(dst);
    IMGCONVPARAM p;
    InitImgConvParam(&p);
    Loop(state, [&] { ImgConvertFromRgb(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Grey_ours)->Unit(benchmark::kMillisecond);

static void BM_Grey_ref(benchmark::State& state)
{
    SingleThreadedReference();
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    Loop(state, [&] { cv::cvtColor(FrameBgr(), dst, cv::COLOR_BGR2GRAY); });
}
BENCHMARK(BM_Grey_ref)->Unit(benchmark::kMillisecond);

static void BM_Binarize_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    IMGDESC s = Describe(FrameGrey()), d = Describe(dst);
    IMGCONVPARAM p;
    InitImgConvParam(&p);  // brightness, level 128
    Loop(state, [&] { ImgBinarize(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Binarize_ours)->Unit(benchmark::kMillisecond);

static void BM_Binarize_ref(benchmark::State& state)
{
    SingleThreadedReference();
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    // OpenCV sets 255 only for values strictly above the threshold: 129 becomes 255, 128 becomes
    // 0.
    Loop(state, [&] { cv::threshold(FrameGrey(), dst, 128, 255, cv::THRESH_BINARY); });
}
BENCHMARK(BM_Binarize_ref)->Unit(benchmark::kMillisecond);

static void BM_Histogram_ours(benchmark::State& state)
{
    IMGDESC s = Describe(FrameGrey());
    std::vector<int32_t> table(256);
    IMGSTATPARAM p{};
    InitImgStatParam(&p);
    // The result goes to this table, one counter per grey level, so the call needs no destination
    // picture.
    p.histogram = table.data();
    Loop(state, [&] {
        // Clearing is part of the timed run, so each run starts from zero counts. calcHist
        // likewise clears its output unless told to accumulate.
        std::fill(table.begin(), table.end(), 0);
        ImgHistogram(&s, nullptr, Header(&p), nullptr, 0);
    });
}
BENCHMARK(BM_Histogram_ours)->Unit(benchmark::kMillisecond);

static void BM_Histogram_ref(benchmark::State& state)
{
    SingleThreadedReference();
    cv::Mat hist;
    const int channels[] = {0};
    const int size[] = {256};
    // The upper bound is exclusive: 0 to 256 in 256 bins makes each bin one level wide and still
    // counts 255.
    const float range[] = {0, 256};
    const float* ranges[] = {range};
    Loop(state, [&] { cv::calcHist(&FrameGrey(), 1, channels, cv::Mat(), hist, 1, size, ranges); });
}
BENCHMARK(BM_Histogram_ref)->Unit(benchmark::kMillisecond);

static void BM_EdgeStrength_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_8UC1);
    IMGDESC s = Describe(FrameGrey()), d = Describe(dst);
    IMGSTATPARAM p{};
    InitImgStatParam(&p);
    Loop(state, [&] { ImgEdgeStrength(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_EdgeStrength_ours)->Unit(benchmark::kMillisecond);

static void BM_EdgeStrength_ref(benchmark::State& state)
{
    SingleThreadedReference();
    // Declared outside the run so that OpenCV allocates them in Loop's untimed call and reuses
    // them afterwards.
    cv::Mat gx, gy, magnitude;
    Loop(state, [&] {
        // Float output keeps the sign and the full range of the derivatives: a 3 x 3 Sobel on
        // 8-bit data reaches +/- 1020, which 8 bits would clip. The magnitude therefore stays in
        // float, while BM_EdgeStrength_ours writes an 8-bit picture.
        cv::Sobel(FrameGrey(), gx, CV_32F, 1, 0, 3);
        cv::Sobel(FrameGrey(), gy, CV_32F, 0, 1, 3);
        cv::magnitude(gx, gy, magnitude);
    });
}
BENCHMARK(BM_EdgeStrength_ref)->Unit(benchmark::kMillisecond);

static void BM_Hsl_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_8UC3);
    IMGDESC s = Describe(FrameBgr()), d = Describe(dst);
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = LUT_HSL;
    p.hue = 20;
    p.saturation = 40;
    Loop(state, [&] { ImgApplyLut(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Hsl_ours)->Unit(benchmark::kMillisecond);

static void BM_Hsl_ref(benchmark::State& state)
{
    SingleThreadedReference();
    cv::Mat hls, dst;
    Loop(state, [&] {
        // The reference is the bare round trip through HLS; it changes neither hue nor saturation
        // in between.
        cv::cvtColor(FrameBgr(), hls, cv::COLOR_BGR2HLS);
        cv::cvtColor(hls, dst, cv::COLOR_HLS2BGR);
    });
}
BENCHMARK(BM_Hsl_ref)->Unit(benchmark::kMillisecond);

static void BM_Sharpen_ours(benchmark::State& state)
{
    // The output starts as a copy of the frame, so a pixel the filter might leave alone holds
    // picture data and not uninitialised memory.
    cv::Mat dst = FrameBgr().clone();
    IMGDESC s = Describe(FrameBgr()), d = Describe(dst);
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = LUT_SHARPEN;
    p.sharpStrength = 10;
    Loop(state, [&] { ImgApplyLut(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Sharpen_ours)->Unit(benchmark::kMillisecond);

// A 10-bit monochrome camera frame in 16-bit samples: gamma and sharpening
// as the live view runs them (no reference).
static const cv::Mat& Frame10()
{
    static const cv::Mat frame = [] {
        cv::Mat f;
        // Times 4 maps 0..255 to 0..1020, inside the 10-bit range of 0..1023. The two low bits of
        // each sample are therefore zero.
        FrameGrey().convertTo(f, CV_16U, 4.0);
        return f;
    }();
    return frame;
}

static void BM_Gamma10_ours(benchmark::State& state)
{
    cv::Mat dst(kHeight, kWidth, CV_16UC1);
    IMGDESC s = Describe(Frame10()), d = Describe(dst);
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = LUT_GAMMA;
    p.gamma = 60;
    Loop(state, [&] { ImgApplyLut(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Gamma10_ours)->Unit(benchmark::kMillisecond);

static void BM_Sharpen10_ours(benchmark::State& state)
{
    cv::Mat dst = Frame10().clone();
    IMGDESC s = Describe(Frame10()), d = Describe(dst);
    IMGLUTPARAM p;
    InitImgLutParam(&p);
    p.mode = LUT_SHARPEN;
    p.sharpStrength = 10;
    Loop(state, [&] { ImgApplyLut(&d, &s, Header(&p), nullptr, 0); });
}
BENCHMARK(BM_Sharpen10_ours)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// The automatic counter on 5 and 20 Mpixel 24-bit frames holding a few
// thousand spots on noise, one thread: the whole count (copy of the frame,
// marking, closing passes, labelling) by each method, against the same chain
// built from OpenCV operations (level: the mean of the four diagonal views
// at +-10 as added shifted views, subtract, threshold; colour: the colour
// distance from subtract, transform and magnitude, threshold, closing with a
// 3 x 3 cross, dilate x2 and erode x2), both ending with an 8-connected
// labelling with statistics. Each reports the peak of heap memory it held.
#include <benchmark/benchmark.h>

#include "imaging/DibImage.h"
#include "measure/AutoCounter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

// Last: its allocation functions must follow every system declaration of them.
#include "bench/HeapCounter.h"

namespace {

constexpr int kLevel = 20;
constexpr int kTolerance = 30;
constexpr COLORREF kSpotColour = RGB(200, 40, 40);

struct FRAMESIZE {
    int width, height, spots;
};
constexpr FRAMESIZE kSizes[] = {{2592, 1944, 2000}, {5184, 3888, 8000}};

// Grey noise around 150 with dark, red spots of 2 to 6 pixels a side.
CDibImage MakeFrame(const FRAMESIZE& size)
{
    CDibImage frame;
    frame.CreateMemory(size.width, size.height, 24);
    std::mt19937 random(7);
    for (int y = 0; y < size.height; ++y) {
        uint8_t* row = frame.PictureRow(y);
        for (int x = 0; x < size.width * 3; ++x)
            row[x] = uint8_t(140 + random() % 21);
    }
    for (int i = 0; i < size.spots; ++i) {
        const int w = 2 + int(random() % 5), h = 2 + int(random() % 5);
        const int x0 = 12 + int(random() % uint32_t(size.width - 30)), y0 = 12 + int(random() % uint32_t(size.height - 30));
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) {
                uint8_t* p = frame.PictureRow(y) + 3 * x;
                p[0] = GetBValue(kSpotColour);
                p[1] = GetGValue(kSpotColour);
                p[2] = GetRValue(kSpotColour);
            }
    }
    return frame;
}

const CDibImage& Frame(int index)
{
    static const CDibImage frames[] = {MakeFrame(kSizes[0]), MakeFrame(kSizes[1])};
    return frames[index];
}

// Runs body once per iteration and reports the peak of heap memory above
// what was held before it, and the blobs found.
template <class Body>
void Measure(benchmark::State& state, Body body)
{
    double peakMiB = 0.0;
    int blobs = 0;
    for (auto _ : state) {
        const int64_t before = g_Live.load();
        g_Peak.store(before);
        blobs = body();
        benchmark::DoNotOptimize(blobs);
        peakMiB = std::max(peakMiB, double(g_Peak.load() - before) / (1024.0 * 1024.0));
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["blobs"] = blobs;
}

int CountOurs(const CDibImage& shown, int type)
{
    CDibImage frame;
    frame.CreateMemory(shown.m_Width, shown.m_Height, shown.m_BitCount);
    std::memcpy(frame.m_pBits, shown.m_pBits, shown.ImageSize());
    const AUTOCOUNTPARAM param = {type, kSpotColour, type ? kLevel : kTolerance, 1, 1000000};
    CAutoCounter counter;
    std::vector<BLOBINFO> blobs;
    return counter.Mark(frame, param) ? counter.Label(frame, param, blobs) : 0;
}

cv::Mat View(const CDibImage& frame)
{
    return cv::Mat(frame.m_Height, frame.m_Width, CV_8UC3, frame.m_pBits, size_t(frame.m_Stride));
}

int Components(const cv::Mat& mask)
{
    cv::Mat labels, stats, centroids;
    return cv::connectedComponentsWithStats(mask, labels, stats, centroids, 8, CV_32S) - 1;
}

int LevelRef(const CDibImage& shown)
{
    cv::Mat blue;
    cv::extractChannel(View(shown), blue, 0);
    const int d = 10;
    const cv::Rect inner(d, d, shown.m_Width - 2 * d, shown.m_Height - 2 * d);
    cv::Mat sum, view;
    blue(inner - cv::Point(d, d)).convertTo(sum, CV_16U);
    for (cv::Point shift : {cv::Point(d, -d), cv::Point(-d, d), cv::Point(d, d)}) {
        blue(inner + shift).convertTo(view, CV_16U);
        cv::add(sum, view, sum);
    }
    cv::Mat mean, self, diff, mask;
    sum.convertTo(mean, CV_16S, 0.25);
    blue(inner).convertTo(self, CV_16S);
    cv::subtract(mean, self, diff);
    cv::threshold(diff, diff, kLevel, 255, cv::THRESH_BINARY);
    diff.convertTo(mask, CV_8U);
    return Components(mask);
}

int ColorRef(const CDibImage& shown)
{
    cv::Mat pixels, delta, planes;
    View(shown).convertTo(pixels, CV_32FC3);
    // B, G, R differences to the reference, then the two chroma axes and half
    // the luminance.
    cv::subtract(cv::Scalar(GetBValue(kSpotColour), GetGValue(kSpotColour), GetRValue(kSpotColour)), pixels, delta);
    const cv::Matx33f axes(-0.996126f, 0.422618f, 0.573576f, 0.087139f, -0.906307f, 0.819152f, 0.055f, 0.295f, 0.15f);
    cv::transform(delta, planes, axes);
    std::vector<cv::Mat> p;
    cv::split(planes, p);
    cv::Mat hl, distance, mask;
    cv::magnitude(p[0], p[1], hl);
    cv::magnitude(hl, p[2], distance);
    cv::threshold(distance, distance, kTolerance, 255, cv::THRESH_BINARY_INV);
    distance.convertTo(mask, CV_8U);
    const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, cv::Size(3, 3));
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE, cross, cv::Point(-1, -1), 2);
    return Components(mask);
}

void BM_CounterLevel5M_ours(benchmark::State& state) { Measure(state, [] { return CountOurs(Frame(0), 1); }); }
void BM_CounterLevel5M_ref(benchmark::State& state) { Measure(state, [] { return LevelRef(Frame(0)); }); }
void BM_CounterLevel20M_ours(benchmark::State& state) { Measure(state, [] { return CountOurs(Frame(1), 1); }); }
void BM_CounterLevel20M_ref(benchmark::State& state) { Measure(state, [] { return LevelRef(Frame(1)); }); }
void BM_CounterColor5M_ours(benchmark::State& state) { Measure(state, [] { return CountOurs(Frame(0), 0); }); }
void BM_CounterColor5M_ref(benchmark::State& state) { Measure(state, [] { return ColorRef(Frame(0)); }); }
void BM_CounterColor20M_ours(benchmark::State& state) { Measure(state, [] { return CountOurs(Frame(1), 0); }); }
void BM_CounterColor20M_ref(benchmark::State& state) { Measure(state, [] { return ColorRef(Frame(1)); }); }

}  // namespace

BENCHMARK(BM_CounterLevel5M_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterLevel5M_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterLevel20M_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterLevel20M_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterColor5M_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterColor5M_ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterColor20M_ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterColor20M_ref)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    cv::setNumThreads(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

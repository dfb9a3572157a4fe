// One paint of the line-profile graph at 1280 x 800: four curves of 6,600
// samples (the diagonal of a 20-megapixel frame), axes, grid and labels,
// then the copy to the window. The reference draws the same lines
// (cv::polylines, cv::line) and labels (cv::putText) into an 8-bit
// three-channel image of the same size on one thread, plus one copy of it.
#include "bench/QtBenchMain.h"
#include <benchmark/benchmark.h>

#include "dialogs/ProfileGraph.h"

#include <QApplication>
#include <QFontMetrics>
#include <cstring>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace {

// Times one paint of a profile graph, drawn through Qt, against OpenCV calls that draw comparable
// content. Both benchmarks take the same samples from MakeSamples and set up their images before
// the timed loop, so the loops hold drawing and one copy. The reference gets its grid lines and
// label boxes from ComputeProfileGrid, also ahead of the timing. The cases register at file scope
// and run from main once a Qt application exists, which the fonts need.
constexpr int kWidth = 1280, kHeight = 800, kSamples = 6600, kFullScale = 4096;

std::vector<PROFILESAMPLE> MakeSamples()
{
    std::vector<PROFILESAMPLE> samples(kSamples);
    // The modulo keeps each channel below kFullScale; sample 1000, for instance, becomes 2904,
    // 1212, 3596 and 576.
    for (int i = 0; i < kSamples; ++i)
        samples[size_t(i)] = {uint16_t(i * 7 % kFullScale), uint16_t((i * 13 + 500) % kFullScale),
                              uint16_t((kFullScale - i / 2) % kFullScale), uint16_t((i * i) % kFullScale)};
    return samples;
}

void BM_profile_graph_ours(benchmark::State& state)
{
    const std::vector<PROFILESAMPLE> samples = MakeSamples();
    const PROFILESWITCHES switches{1, 1, 1, 1, 0};
    QImage graph(kWidth, kHeight, QImage::Format_RGB32);
    QImage window(kWidth, kHeight, QImage::Format_RGB32);
    const QFont font;
    for (auto _ : state) {
        DrawProfileGraph(graph, samples, kFullScale, switches, false, font);
        // One flat copy is enough because both images have the same size and format, hence the
        // same row stride.
        std::memcpy(window.bits(), graph.constBits(), size_t(graph.sizeInBytes()));
        benchmark::DoNotOptimize(window.constBits());
    }
}

void BM_profile_graph_ref(benchmark::State& state)
{
    const std::vector<PROFILESAMPLE> samples = MakeSamples();
    const QRect area(0, 0, kWidth, kHeight);
    const PROFILEGRID grid = ComputeProfileGrid(area, kSamples, kFullScale, QFont());
    const int axisX = PROFILE_AXIS_LEFT, axisY = kHeight - PROFILE_AXIS_BOTTOM;
    const int w = kWidth - axisX, h = axisY;
    std::vector<std::vector<cv::Point>> curves(4, std::vector<cv::Point>(kSamples));
    cv::Mat image(kHeight, kWidth, CV_8UC3), copy;
    const cv::Scalar white(255, 255, 255), grey(100, 100, 100);
    // OpenCV stores blue first, so the R curve's red is (0, 0, 255).
    const cv::Scalar colours[] = {white, cv::Scalar(0, 0, 255), cv::Scalar(0, 255, 0), cv::Scalar(255, 0, 0)};
    for (auto _ : state) {
        image.setTo(cv::Scalar(0, 0, 0));
        cv::line(image, {axisX, 0}, {axisX, axisY}, white);
        cv::line(image, {axisX, axisY}, {kWidth, axisY}, white);
        for (const int y : grid.RowY)
            cv::line(image, {axisX, y}, {kWidth, y}, grey);
        // Column lines stop one row above axisY and so leave the white axis intact.
        for (const int x : grid.ColumnX)
            cv::line(image, {x, 0}, {x, axisY - 1}, grey);
        for (int c = 0; c < 4; ++c) {
            for (int i = 0; i < kSamples; ++i) {
                const PROFILESAMPLE& s = samples[size_t(i)];
                const int value = c == 0 ? s.Value : c == 1 ? s.R : c == 2 ? s.G : s.B;
                // Rows count downwards: value 0 lands on the axis row h, 2048 half way up, and
                // 4095 still below the top row.
                curves[size_t(c)][size_t(i)] = {axisX + i * w / kSamples, h - h * value / kFullScale};
            }
            cv::polylines(image, curves[size_t(c)], false, colours[c]);
        }
        for (const GRAPHLABEL& label : grid.Labels)
            cv::putText(image, label.Text.toStdString(), {label.Box.left(), label.Box.bottom()},
                        cv::FONT_HERSHEY_PLAIN, 0.8, white);
        // Allocates on the first pass; later passes reuse the buffer.
        image.copyTo(copy);
        benchmark::DoNotOptimize(copy.data);
    }
}

BENCHMARK(BM_profile_graph_ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_profile_graph_ref)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithQt(argc, argv);
}

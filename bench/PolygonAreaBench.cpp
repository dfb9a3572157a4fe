// Polygon area counting against OpenCV: a 1000-vertex polygon spanning most
// of a 5472 x 3648 (20 Mpixel) image. Ours counts over a one-bit mask of the
// bounding box; the reference fills the polygon into an 8-bit matrix of the
// bounding box allocated per call and counts its non-zero pixels. Each side
// reports the memory of its canvas as peak_bytes.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "measure/PolygonArea.h"

namespace {

constexpr int kWidth = 5472, kHeight = 3648, kVertices = 1000;

// A star-shaped polygon around the image centre whose radius wanders
// between 60 and 97 percent of the half extents.
const std::vector<DPOINT>& Polygon()
{
    static const std::vector<DPOINT> points = [] {
        std::mt19937 random(1000);
        std::uniform_real_distribution<double> wander(0.6, 0.97);
        std::vector<DPOINT> p;
        for (int i = 0; i < kVertices; ++i) {
            const double angle = 2.0 * M_PI * i / kVertices, r = wander(random);
            p.push_back({kWidth / 2.0 + std::cos(angle) * r * kWidth / 2.0,
                         kHeight / 2.0 + std::sin(angle) * r * kHeight / 2.0});
        }
        return p;
    }();
    return points;
}

cv::Rect BoundingBox(const std::vector<cv::Point>& points)
{
    return cv::boundingRect(points) & cv::Rect(0, 0, kWidth, kHeight);
}

void BM_PolygonArea_ours(benchmark::State& state)
{
    const std::vector<DPOINT>& points = Polygon();
    int64_t pixels = 0;
    for (auto _ : state) {
        if (!CountPolygonPixels(points.data(), int32_t(points.size()), kWidth, kHeight, pixels))
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(pixels);
    }
    std::vector<cv::Point> ints;
    for (const DPOINT& p : points)
        ints.emplace_back(int(p.x), int(p.y));
    const cv::Rect box = BoundingBox(ints);
    state.counters["peak_bytes"] = double((box.width + 63) / 64 * 8) * box.height;
    state.counters["pixels"] = double(pixels);
}

void BM_PolygonArea_ref(benchmark::State& state)
{
    std::vector<cv::Point> ints;
    for (const DPOINT& p : Polygon())
        ints.emplace_back(int(p.x), int(p.y));
    const cv::Rect box = BoundingBox(ints);
    int count = 0;
    for (auto _ : state) {
        cv::Mat canvas(box.height, box.width, CV_8U, cv::Scalar(0));
        const cv::Point* polygon = ints.data();
        const int n = int(ints.size());
        cv::fillPoly(canvas, &polygon, &n, 1, cv::Scalar(255), cv::LINE_8, 0, -box.tl());
        count = cv::countNonZero(canvas);
        benchmark::DoNotOptimize(count);
    }
    state.counters["peak_bytes"] = double(box.width) * box.height;
    state.counters["pixels"] = count;
}

BENCHMARK(BM_PolygonArea_ours)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_PolygonArea_ref)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

// One paint of the histogram panel at 65,536 grey levels on a 340-column
// area: the counts taken from the shared array, the graph with band, bars
// and texts drawn off screen, and the one copy to the window. The panel
// paints every 50 ms, so one paint must stay well below 1 ms.
#include "bench/QtBenchMain.h"
#include <benchmark/benchmark.h>

#include "dialogs/HistogramGraph.h"

#include <QApplication>
#include <QPainter>
#include <atomic>
#include <vector>

namespace {

constexpr int32_t kLevels = 65536, kWidth = 340, kHeight = 440;

void BM_histogram_paint(benchmark::State& state)
{
    std::vector<uint32_t> shared(kLevels);
    for (int32_t i = 0; i < kLevels; ++i)
        shared[size_t(i)] = uint32_t((i * 2654435761u) >> 20);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QImage window(kWidth + 40, kHeight + 40, QImage::Format_RGB32);
    const HISTOGRAMLOOK look{true, 4000, 50000, false};
    for (auto _ : state) {
        std::vector<uint32_t> counts(shared.size());
        for (size_t i = 0; i < shared.size(); ++i)
            counts[i] = std::atomic_ref<uint32_t>(shared[i]).load(std::memory_order_relaxed);
        const HISTOGRAMSTATS stats = DrawHistogram(image, counts.data(), kLevels, kLevels, look);
        QPainter painter(&window);
        painter.drawImage(QPoint(1, 1), image);
        benchmark::DoNotOptimize(stats);
        benchmark::DoNotOptimize(window.constBits());
    }
}

BENCHMARK(BM_histogram_paint)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithQt(argc, argv);
}

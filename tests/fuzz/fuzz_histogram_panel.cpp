// The histogram panel's rules on any counts, level count, frame width,
// array length and range: every column, statistic, position, hit and drag
// step stays within what the panel can draw or store.
#include "dialogs/HistogramGraph.h"

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct READER {
    const uint8_t* data;
    size_t size;
    template <class T>
    T Take()
    {
        T value{};
        const size_t n = size < sizeof(T) ? size : sizeof(T);
        std::memcpy(&value, data, n);
        data += n;
        size -= n;
        return value;
    }
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

// Layout: color, bits, width (int16), array length (uint16), min, max,
// x (int32 each), then the counts (uint32 each, the array's entries).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    READER in{data, size};
    const auto color = int32_t(in.Take<int8_t>());
    const auto bits = int32_t(in.Take<int8_t>());
    const auto width = int32_t(in.Take<int16_t>());
    const auto length = int32_t(in.Take<uint16_t>());
    int32_t min = in.Take<int32_t>();
    int32_t max = in.Take<int32_t>();
    const int32_t x = in.Take<int32_t>();
    std::vector<uint32_t> counts(size_t(length), 0);
    for (uint32_t& count : counts)
        count = in.size ? in.Take<uint32_t>() : 0;

    const int32_t levels = HistogramLevels(color, bits);
    Check(levels >= 2 && levels <= 65536);
    const int32_t n = std::min(levels, length);  // the panel reads no further than the array
    const int32_t group = HistogramGroup(levels, width);
    Check(group >= 1);
    const std::vector<int64_t> columns = HistogramColumns(counts.data(), n, group, width);
    const HISTOGRAMSTATS stats = HistogramStats(counts.data(), n);
    Check(stats.Lowest >= -1 && stats.Lowest < std::max(n, 1));
    Check(stats.Highest >= stats.Lowest);
    Check(stats.Mean >= 0 && (stats.Highest < 0 || stats.Mean <= stats.Highest));
    const int64_t peak = HistogramPeak(columns, width, group);
    Check(peak >= 1);
    for (int32_t c = 0; c < width && size_t(c) < columns.size(); ++c) {
        const int32_t top = HistogramBarTop(columns[size_t(c)], group, 400, peak);
        Check(top >= 0 && top <= 400);
    }
    const bool correction = (color & 1) != 0;
    const HISTOGRAMMARKERS markers = HistogramMarkers(correction, min, max, width, levels);
    (void)markers;
    const HISTOGRAMAXIS axis{0, width, levels};
    const int32_t tolerance = HistogramTolerance(axis);
    const int32_t hit = HistogramHit(min, max, HistogramLevelAt(axis, x), tolerance);
    Check(hit >= HISTDRAG_NONE && hit <= HISTDRAG_BAND);
    for (int32_t state = HISTDRAG_MIN; state <= HISTDRAG_BAND; ++state) {
        const HISTOGRAMDRAG step = HistogramDragStep({state, x / 2, min, max}, axis, x, (bits & 1) != 0);
        if (state == HISTDRAG_MIN && step.Min != min)
            Check(step.Min >= 0 && step.Min <= levels && step.Min < max);
        if (state == HISTDRAG_MAX && step.Max != max)
            Check(step.Max >= 0 && step.Max <= levels && step.Max > min);
        if (state == HISTDRAG_BAND && min >= 0 && max <= levels)
            Check(step.Min >= 0 && step.Max <= levels);
    }
    const bool changed = NormaliseHistogramRange(min, max, levels, (bits & 2) != 0);
    (void)changed;
    Check(min >= 0 && max <= levels);
    return 0;
}

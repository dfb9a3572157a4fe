/*
 * Turns counts per grey level into a picture of bars with three text values, and does the
 * arithmetic between mouse positions and levels. DrawHistogram is the whole drawing path: it
 * groups the levels into columns, scales them by the highest one, then paints background, band,
 * bars and texts in that order, each over the last. The same group has to go to the column totals,
 * the peak and the bars, or the heights no longer match. The mouse functions keep no state: the
 * caller passes its drag in and takes the changed copy back.
 */
#include "dialogs/HistogramGraph.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kEightBitLevels = 256;
constexpr int32_t kMaxBits = 16;
constexpr int32_t kExtraColumns = 10;
constexpr int32_t kTolerancePixels = 10;
constexpr int32_t kTextRight = 60;
constexpr int32_t kTextRows[3] = {5, 15, 25};
constexpr int32_t kLineHeight = 10;  // one text line, as the rows' spacing

// Saturates instead of wrapping, so a result past 32 bits keeps its sign.
int32_t ClampToInt(int64_t value)
{
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Fills x0 up to, not including, x1 over the full height. It writes whole QRgb values, so the
// image must have 32 bits per pixel.
void FillColumns(QImage& image, int32_t x0, int32_t x1, QRgb colour)
{
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width());
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int32_t y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
        // An x1 left of x0 gives an empty span, since std::fill needs an end that is not before
        // its start.
        std::fill(line + x0, line + std::max(x0, x1), colour);
    }
}

}  // namespace

const QFont& HistogramTextFont()
{
    // Built on the first call and shared from then on; the application object must exist by then,
    // as font metrics need it.
    static const QFont font = [] {
        QFont f(QStringLiteral("Noto Sans Mono CJK JP"));
        f.setStyleHint(QFont::Monospace);
        int32_t pixels = kLineHeight;
        f.setPixelSize(pixels);
        // A line can be taller than the font's pixel size, so the size shrinks from 10 until the
        // measured height fits, stopping at 1.
        while (pixels > 1 && QFontMetrics(f).height() > kLineHeight)
            f.setPixelSize(--pixels);
        return f;
    }();
    return font;
}

int32_t HistogramLevels(int32_t color, int32_t sensorBits)
{
    if (color == 0)
        return kEightBitLevels;
    if (sensorBits < 1 || sensorBits > kMaxBits)
        sensorBits = kMaxBits;
    // A depth of 12 gives 4096 levels; 0 or 20 counts as 16 and gives 65536.
    return int32_t(1) << sensorBits;
}

int32_t HistogramGroup(int32_t levels, int32_t width)
{
    if (width <= 0)
        return std::max(levels, 1);
    // Fewer levels than pixels truncate to 0 and are raised to 1: 256 levels on 300 pixels fill
    // columns 0 to 255.
    const auto group = int32_t(double(levels) / double(width));
    return std::max(group, 1);
}

HISTOGRAMSTATS HistogramStats(const uint32_t* counts, int32_t n)
{
    HISTOGRAMSTATS stats;
    int64_t total = 0;
    int64_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (counts[i] == 0)
            continue;
        // Levels are visited upwards, so the first occupied one sets Lowest and the last one
        // visited stays in Highest.
        if (stats.Lowest < 0)
            stats.Lowest = i;
        stats.Highest = i;
        total += counts[i];
        sum += int64_t(counts[i]) * i;
    }
    // Weighted by the counts and truncated: 2 at level 10 and 1 at level 13 give 33 / 3 = 11.
    // Without counts the mean is 0, not a division by zero.
    stats.Mean = total ? int32_t(sum / total) : 0;
    return stats;
}

std::vector<int64_t> HistogramColumns(const uint32_t* counts, int32_t n, int32_t group, int32_t width)
{
    group = std::max(group, 1);
    const int64_t columns = std::max<int64_t>(int64_t(width) + kExtraColumns, 0);
    std::vector<int64_t> totals(size_t(columns), 0);
    const int64_t used = std::min<int64_t>(n, columns * group);
    // Column by column: level i falls into column i / group.
    for (int64_t c = 0, first = 0; first < used; ++c, first += group) {
        // The last column may be short: 5 levels in groups of 2 fill columns with levels 0-1, 2-3
        // and 4.
        const int64_t last = std::min(first + group, used);
        int64_t total = 0;
        for (int64_t i = first; i < last; ++i)
            total += counts[i];
        totals[size_t(c)] = total;
    }
    return totals;
}

int64_t HistogramPeak(const std::vector<int64_t>& columns, int32_t width, int32_t group)
{
    group = std::max(group, 1);
    int64_t peak = 1;
    // Only columns inside the width set the scale; the extra ones are not drawn and must not
    // flatten the bars.
    const size_t n = std::min(columns.size(), size_t(std::max(width, 0)));
    for (size_t x = 0; x < n; ++x)
        peak = std::max(peak, columns[x] / group);
    return peak;
}

int32_t HistogramBarTop(int64_t total, int32_t group, int32_t height, int64_t peak)
{
    // y grows downwards, so the peak gives 0 and an empty column gives height. Total 50, group 2,
    // peak 100 and height 80 make a bar of 20 and a top of 60.
    const float bar = float(total / std::max(group, 1)) * float(height) / float(std::max<int64_t>(peak, 1));
    return ClampToInt(int64_t(float(height) - bar));
}

int32_t HistogramLevelX(int32_t width, int32_t level, int32_t levels)
{
    return ClampToInt(int64_t(width) * level / std::max(levels, 1));
}

HISTOGRAMMARKERS HistogramMarkers(bool correction, int32_t min, int32_t max, int32_t width, int32_t levels)
{
    if (!correction)
        return {0, width};
    return {HistogramLevelX(width, min, levels), HistogramLevelX(width, max, levels)};
}

int32_t HistogramLevelAt(const HISTOGRAMAXIS& axis, int32_t x)
{
    // The reverse of HistogramLevelX: 256 levels on 200 pixels from Left 10 put x = 60 at level
    // 64. An x outside the axis gives a level outside it, which HistogramDragStep clamps.
    return ClampToInt(int64_t(axis.Levels) * (int64_t(x) - axis.Left) / std::max(axis.Width, 1));
}

int32_t HistogramTolerance(const HISTOGRAMAXIS& axis)
{
    return ClampToInt(int64_t(axis.Levels) * kTolerancePixels / std::max(axis.Width, 1));
}

int32_t HistogramHit(int32_t min, int32_t max, int32_t level, int32_t tolerance)
{
    const int64_t mid = (int64_t(min) + max) / 2;
    auto near = [&](int64_t end) { return std::abs(end - level) < tolerance; };
    // The order decides where the zones overlap: with 100 to 110 and a tolerance of 12, level 105
    // takes Min.
    if (near(min))
        return HISTDRAG_MIN;
    if (near(max))
        return HISTDRAG_MAX;
    if (near(mid))
        return HISTDRAG_BAND;
    return HISTDRAG_NONE;
}

HISTOGRAMDRAG HistogramDragStep(HISTOGRAMDRAG drag, const HISTOGRAMAXIS& axis, int32_t x, bool pixelsAreLevels)
{
    const int32_t level = std::clamp(HistogramLevelAt(axis, x), 0, std::max(axis.Levels, 0));
    switch (drag.State) {
    case HISTDRAG_MIN:
        // Min stays below Max: a step that would reach it leaves Min where it was and ends the
        // drag.
        if (level < drag.Max)
            drag.Min = level;
        else
            drag.State = HISTDRAG_NONE;
        break;
    case HISTDRAG_MAX:
        if (level > drag.Min)
            drag.Max = level;
        else
            drag.State = HISTDRAG_NONE;
        break;
    case HISTDRAG_BAND: {
        const int64_t pixels = int64_t(x) - drag.Origin;
        // The shift counts from the last step, as Origin moves along. 5 pixels on an axis of 256
        // levels and 200 pixels give 6 levels.
        const int64_t shift = pixelsAreLevels ? pixels : int64_t(axis.Levels) * pixels / std::max(axis.Width, 1);
        int64_t min = drag.Min + shift;
        int64_t max = drag.Max + shift;
        if (min < 0) {
            min = 0;
            drag.State = HISTDRAG_NONE;
        }
        if (max > axis.Levels) {
            max = axis.Levels;
            drag.State = HISTDRAG_NONE;
        }
        drag.Min = ClampToInt(min);
        drag.Max = ClampToInt(max);
        drag.Origin = x;
        break;
    }
    default:
        break;
    }
    return drag;
}

bool NormaliseHistogramRange(int32_t& min, int32_t& max, int32_t levels, bool swap)
{
    const int32_t oldMin = min;
    const int32_t oldMax = max;
    if (swap && max < min)
        std::swap(min, max);
    // Tested after the swap and before the limits. Without swap an inverted range stays inverted,
    // which DrawHistogram shows with its own background.
    if (min == max) {
        min = 0;
        max = levels;
    }
    min = std::max(min, 0);
    max = std::min(max, levels);
    return min != oldMin || max != oldMax;
}

std::vector<GRAPHLABEL> HistogramTexts(const QRect& area, const HISTOGRAMSTATS& stats)
{
    const QString texts[3] = {QStringLiteral("Avg:%1").arg(stats.Mean), QStringLiteral("Max:%1").arg(stats.Highest),
                              QStringLiteral("Min:%1").arg(stats.Lowest)};
    std::vector<GRAPHLABEL> labels;
    for (int i = 0; i < 3; ++i)
        labels.push_back({texts[i], QRect(area.x() + area.width() - kTextRight, area.y() + kTextRows[i], kTextRight, kLineHeight),
                          int(Qt::AlignLeft | Qt::AlignTop)});
    return labels;
}

HISTOGRAMSTATS DrawHistogram(QImage& image, const uint32_t* counts, int32_t n, int32_t levels,
                             const HISTOGRAMLOOK& look)
{
    const int32_t width = image.width();
    const int32_t height = image.height();
    // Keeps every read of counts below both lengths; a negative result draws no bars.
    n = std::max(std::min(n, levels), 0);
    const bool inverted = look.Correction && look.Max < look.Min;
    image.fill(inverted ? kHistogramInverted : QColor(Qt::white));
    if (look.Correction && !inverted)
        FillColumns(image, HistogramLevelX(width, look.Min, levels), HistogramLevelX(width, look.Max, levels),
                    (look.BandHover ? kHistogramBandHover : kHistogramBand).rgb());

    const int32_t group = HistogramGroup(levels, width);
    const std::vector<int64_t> columns = HistogramColumns(counts, n, group, width);
    const HISTOGRAMSTATS stats = HistogramStats(counts, n);
    const int64_t peak = HistogramPeak(columns, width, group);
    // Each bar from the bottom edge up to, not into, its top; drawn row by row.
    std::vector<int32_t> tops(size_t(std::max(width, 0)));
    // With a top of 60 the first black row is 61. An empty column's height + 1 is clamped to
    // height, so it paints no row.
    for (int32_t x = 0; x < width; ++x)
        tops[size_t(x)] = std::clamp(HistogramBarTop(columns[size_t(x)], group, height, peak) + 1, 0, height);
    const QRgb black = qRgb(0, 0, 0);
    uchar* bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (int32_t y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(bits + stride * y);
        for (int32_t x = 0; x < width; ++x)
            line[x] = y >= tops[size_t(x)] ? black : line[x];
    }

    QPainter painter(&image);
    painter.setFont(HistogramTextFont());
    painter.setPen(Qt::black);
    // Opaque white behind the texts keeps them readable over black bars.
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setBackground(Qt::white);
    DrawGraphLabels(painter, HistogramTexts(image.rect(), stats));
    return stats;
}

#include "dialogs/ProfileGraph.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr std::array<int32_t, 5> kSpacings = {50, 60, 70, 80, 90};
constexpr std::array<int32_t, 4> kSampleMultiples = {50, 20, 10, 5};
constexpr std::array<int32_t, 4> kValueMultiples = {1000, 500, 100, 10};

// Colours of the two backgrounds: background, pen and text, grid, lit strip.
struct PROFILECOLOURS {
    QColor Back;
    QColor Pen;
    QColor Grid;
    QColor Strip;
};

PROFILECOLOURS ColoursFor(const PROFILESWITCHES& switches)
{
    if (switches.WhiteBack)
        return {QColor(255, 255, 255), QColor(0, 0, 0), QColor(0xC8, 0xC8, 0xC8), QColor(0xE1, 0xE1, 0xE1)};
    return {QColor(0, 0, 0), QColor(255, 255, 255), QColor(0x64, 0x64, 0x64), QColor(0x64, 0x64, 0x64)};
}

// The right edge and bottom edge as the window system counts them (one
// past the last pixel).
int32_t RightOf(const QRect& area) { return area.x() + area.width(); }
int32_t BottomOf(const QRect& area) { return area.y() + area.height(); }

int32_t PlotWidth(const QRect& area) { return RightOf(area) - (area.x() + PROFILE_AXIS_LEFT); }
int32_t PlotHeight(const QRect& area) { return (BottomOf(area) - PROFILE_AXIS_BOTTOM) - area.y(); }

QString Number(int64_t value) { return QString::number(value); }

// A label whose right end is at x (exclusive), top at top.
GRAPHLABEL RightLabel(const QString& text, int32_t x, int32_t top, int32_t height)
{
    return {text, QRect(x - 1000, top, 1000, height), int(Qt::AlignRight | Qt::AlignTop)};
}

// The point of sample i of n on the plot.
QPoint CurvePoint(const QRect& area, int64_t i, int64_t n, int64_t value, int32_t ymax)
{
    const int64_t width = PlotWidth(area);
    const int64_t height = PlotHeight(area);
    return QPoint(int(area.x() + PROFILE_AXIS_LEFT + i * width / n), int(height - height * value / ymax));
}

void DrawSparseCurve(QPainter& painter, std::span<const PROFILESAMPLE> samples,
                     uint16_t PROFILESAMPLE::*channel, const QRect& area, int32_t ymax, const QColor& colour)
{
    const int64_t n = int64_t(samples.size());
    QPolygon points{int(n)};
    for (int64_t i = 0; i < n; ++i)
        points[int(i)] = CurvePoint(area, i, n, samples[size_t(i)].*channel, ymax);
    painter.setPen(QPen(colour, 1));
    painter.drawPolyline(points);
}

// The pixels of a 32-bit image, taken once for many spans.
struct PIXELS {
    uchar* Bits;
    qsizetype Stride;
    int Width;
    int Height;
};

// One column's run of pixels, top <= bottom, inside the image.
struct COLUMNSPAN {
    int X;
    int Top;
    int Bottom;
};

// Column x from row top to row bottom (either order), clipped; nothing when
// it lies outside the image.
void AddSpan(std::vector<COLUMNSPAN>& spans, const PIXELS& pixels, int x, int top, int bottom)
{
    if (top > bottom)
        std::swap(top, bottom);
    top = std::max(top, 0);
    bottom = std::min(bottom, pixels.Height - 1);
    if (x >= 0 && x < pixels.Width && top <= bottom)
        spans.push_back({x, top, bottom});
}

// The spans in blocks of neighbouring columns, each block row by row: the
// columns of a block share the cache lines of a row, where filling column
// by column would touch a line of memory for every pixel.
void FillSpans(const PIXELS& pixels, std::span<const COLUMNSPAN> spans, QRgb colour)
{
    constexpr size_t kBlock = 16;
    for (size_t first = 0; first < spans.size(); first += kBlock) {
        const std::span<const COLUMNSPAN> block = spans.subspan(first, std::min(kBlock, spans.size() - first));
        int top = pixels.Height, bottom = -1;
        for (const COLUMNSPAN& span : block) {
            top = std::min(top, span.Top);
            bottom = std::max(bottom, span.Bottom);
        }
        for (int y = top; y <= bottom; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(pixels.Bits + y * pixels.Stride);
            for (const COLUMNSPAN& span : block) {
                if (span.Top <= y && y <= span.Bottom)
                    row[span.X] = colour;
            }
        }
    }
}

// More samples than columns: consecutive points stand in the same column
// or the next, so the polyline is, column by column, the span between the
// column's lowest and highest point, joined to its neighbours halfway
// between their facing ends. Drawn straight into the pixels.
void DrawDenseCurve(QImage& image, std::span<const PROFILESAMPLE> samples, uint16_t PROFILESAMPLE::*channel,
                    const QRect& area, int32_t ymax, const QColor& colour)
{
    const int64_t n = int64_t(samples.size());
    const PIXELS pixels = {image.bits(), image.bytesPerLine(), image.width(), image.height()};
    std::vector<COLUMNSPAN> spans;
    spans.reserve(size_t(std::max(image.width(), 0)) + 1);
    QPoint first = CurvePoint(area, 0, n, samples[0].*channel, ymax);
    int column = first.x();
    int low = first.y(), high = first.y(), last = first.y();
    for (int64_t i = 1; i < n; ++i) {
        const QPoint point = CurvePoint(area, i, n, samples[size_t(i)].*channel, ymax);
        if (point.x() != column) {
            const int middle = (last + point.y()) / 2;
            AddSpan(spans, pixels, column, std::min(low, middle), std::max(high, middle));
            column = point.x();
            low = std::min(middle, point.y());
            high = std::max(middle, point.y());
        }
        low = std::min(low, point.y());
        high = std::max(high, point.y());
        last = point.y();
    }
    AddSpan(spans, pixels, column, low, high);
    FillSpans(pixels, spans, colour.rgb());
}

bool DrawsPixelsDirectly(const QImage& image)
{
    return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
}

}  // namespace

int32_t ProfileGridStep(int32_t extent, int32_t count, std::span<const int32_t> multiples)
{
    for (const int32_t multiple : multiples)
        for (const int32_t spacing : kSpacings) {
            const int32_t k = extent / spacing;
            const int32_t candidate = k > 0 ? count / k / multiple * multiple : 0;
            if (candidate != 0)
                return candidate;
        }
    return 2;
}

int32_t ProfileSampleStep(int32_t width, int32_t samples)
{
    return ProfileGridStep(width, samples, kSampleMultiples);
}

int32_t ProfileValueStep(int32_t height, int32_t ymax)
{
    return ProfileGridStep(height, ymax, kValueMultiples);
}

namespace {

// The smallest label font, in pixels, that the graph makes room for.
constexpr int kLeastLabelPixels = 6;

int32_t TextWidth(const QString& text, const QFont& font)
{
    return GraphLabelExtent({text, QRect(0, 0, 1000, 1000), int(Qt::AlignLeft | Qt::AlignTop)}, font).width();
}

// Whether numbers in the font fit where the graph puts them: the widest
// value left of the value axis, a line below the sample axis, and below it
// each column's number clear of its neighbours and of the count at the
// right edge.
bool LabelsFit(const QFont& font, const QString& widestValue, const QString& widestSample, const QString& count,
               int32_t columnWidth)
{
    const int32_t clear = 2 * GRAPHLABEL_CLEARANCE;
    const int32_t sample = TextWidth(widestSample, font);
    return TextWidth(widestValue, font) <= PROFILE_AXIS_LEFT - 1 - clear
           && QFontMetrics(font).height() <= PROFILE_AXIS_BOTTOM - 1 - clear && sample + clear <= columnWidth
           && TextWidth(count, font) + (sample + 1) / 2 + clear <= columnWidth;
}

}  // namespace

PROFILEGRID ComputeProfileGrid(const QRect& area, int32_t samples, int32_t ymax, const QFont& font)
{
    PROFILEGRID grid;
    const int32_t width = PlotWidth(area);
    const int32_t height = PlotHeight(area);
    const int32_t axisX = area.x() + PROFILE_AXIS_LEFT;
    const int32_t axisY = BottomOf(area) - PROFILE_AXIS_BOTTOM;
    grid.SampleStep = ProfileSampleStep(width, samples);
    grid.ValueStep = ProfileValueStep(height, ymax);
    grid.ValueDivisions = ymax / grid.ValueStep;
    grid.SampleDivisions = samples / grid.SampleStep;

    // The window's font, made smaller where its numbers would not fit.
    const int32_t columnWidth = grid.SampleDivisions > 1 ? width / grid.SampleDivisions : width;
    const QString widestSample = Number(int64_t(std::max(grid.SampleDivisions - 1, 0)) * grid.SampleStep);
    grid.LabelFont = ShrunkToFit(font, kLeastLabelPixels, [&](const QFont& f) {
        return LabelsFit(f, Number(ymax), widestSample, Number(samples), columnWidth);
    });
    const QFontMetrics metrics(grid.LabelFont);
    const int32_t textHeight = metrics.height();

    grid.Labels.push_back(RightLabel(Number(ymax), axisX - 1, area.y(), textHeight));
    grid.Labels.push_back(RightLabel(QStringLiteral("0"), axisX - 1, axisY + 1, textHeight));
    grid.Labels.push_back(RightLabel(Number(samples), RightOf(area), axisY + 1, textHeight));
    for (int32_t k = 1; k < grid.ValueDivisions; ++k) {
        grid.RowY.push_back(area.y() + k * height / grid.ValueDivisions);
        const int32_t y = area.y() + (grid.ValueDivisions - k) * height / grid.ValueDivisions;
        grid.Labels.push_back({Number(int64_t(k) * grid.ValueStep), QRect(axisX - 1 - 1000, y - textHeight / 2, 1000, textHeight),
                               int(Qt::AlignRight | Qt::AlignVCenter)});
    }
    for (int32_t k = 1; k < grid.SampleDivisions; ++k) {
        const int32_t x = axisX + k * width / grid.SampleDivisions;
        grid.ColumnX.push_back(x);
        grid.Labels.push_back({Number(int64_t(k) * grid.SampleStep), QRect(x - 500, axisY + 1, 1000, textHeight),
                               int(Qt::AlignHCenter | Qt::AlignTop)});
    }
    // A number that would reach past the graph's edge (the count at the
    // right edge, whose last glyph ends on the edge) moves in.
    for (GRAPHLABEL& label : grid.Labels)
        label = KeptInside(label, area, grid.LabelFont);
    return grid;
}

int32_t ProfileDragUpper(const QRect& area, int32_t grabY, int32_t lower, int32_t upperAtGrab, int32_t cursorY,
                         int32_t fullScale)
{
    const double fullHeight = area.height();
    const double range = std::max(1, upperAtGrab - lower);
    const double grabbed = double(BottomOf(area) - (area.y() + grabY)) / (fullHeight / range);
    const double below = std::max(1, BottomOf(area) - cursorY);
    double upper = lower + grabbed * fullHeight / below;
    const double least = lower + 2;
    if (std::isnan(upper))
        upper = least;
    upper = std::clamp(upper, least, std::max(least, double(fullScale)));
    return int32_t(upper);
}

QRect ProfileAxisStrip(const QRect& area)
{
    return QRect(0, area.y(), PROFILE_AXIS_LEFT, PlotHeight(area));
}

PROFILEGRID DrawProfileGraph(QImage& image, std::span<const PROFILESAMPLE> samples, int32_t ymax,
                             const PROFILESWITCHES& switches, bool stripLit, const QFont& font)
{
    const PROFILECOLOURS colours = ColoursFor(switches);
    const QRect area(0, 0, image.width(), image.height());
    image.fill(colours.Back);
    QPainter painter(&image);
    if (stripLit)
        painter.fillRect(ProfileAxisStrip(area), colours.Strip);
    const int32_t n = int32_t(std::min<size_t>(samples.size(), INT32_MAX));
    PROFILEGRID grid = ComputeProfileGrid(area, n, ymax, font);
    const int32_t axisX = area.x() + PROFILE_AXIS_LEFT;
    const int32_t axisY = BottomOf(area) - PROFILE_AXIS_BOTTOM;

    painter.setPen(QPen(colours.Pen, 1));
    painter.drawLine(axisX, area.y(), axisX, axisY);
    painter.drawLine(axisX, axisY, RightOf(area), axisY);
    painter.setPen(QPen(colours.Grid, 1));
    for (const int32_t y : grid.RowY)
        painter.drawLine(axisX, y, RightOf(area), y);
    // As the window system draws lines: the end point is left out.
    for (const int32_t x : grid.ColumnX)
        painter.drawLine(x, area.y(), x, axisY - 1);

    painter.end();

    if (n > 0 && ymax > 0) {
        struct CURVE {
            int32_t On;
            uint16_t PROFILESAMPLE::*Channel;
            QColor Colour;
        };
        const CURVE curves[] = {
            {switches.Luminance, &PROFILESAMPLE::Value, colours.Pen},
            {switches.Red, &PROFILESAMPLE::R, QColor(255, 0, 0)},
            {switches.Green, &PROFILESAMPLE::G, QColor(0, 255, 0)},
            {switches.Blue, &PROFILESAMPLE::B, QColor(0, 0, 255)},
        };
        const bool dense = n > PlotWidth(area) && DrawsPixelsDirectly(image);
        QPainter curvePainter;
        if (!dense)
            curvePainter.begin(&image);
        for (const CURVE& curve : curves) {
            if (!curve.On)
                continue;
            if (dense)
                DrawDenseCurve(image, samples.first(size_t(n)), curve.Channel, area, ymax, curve.Colour);
            else
                DrawSparseCurve(curvePainter, samples.first(size_t(n)), curve.Channel, area, ymax, curve.Colour);
        }
    }

    painter.begin(&image);
    painter.setFont(grid.LabelFont);
    painter.setPen(colours.Pen);
    DrawGraphLabels(painter, grid.Labels);
    return grid;
}

std::string ProfileCsvText(std::span<const PROFILESAMPLE> samples, const PROFILESWITCHES& switches)
{
    std::string text;
    text.reserve(samples.size() * 24);
    char field[16];
    const auto add = [&](int value, bool comma) {
        const int length = std::snprintf(field, sizeof field, comma ? ",%d" : "%d", value);
        text.append(field, size_t(std::max(0, length)));
    };
    for (size_t i = 0; i < samples.size(); ++i) {
        add(int(i), false);
        if (switches.Luminance)
            add(samples[i].Value, true);
        if (switches.Red)
            add(samples[i].R, true);
        if (switches.Green)
            add(samples[i].G, true);
        if (switches.Blue)
            add(samples[i].B, true);
        text += "\r\n";
    }
    return text;
}

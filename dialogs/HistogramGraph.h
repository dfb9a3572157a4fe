#pragma once
// The histogram panel's rules without a window: the number of grey levels,
// how the levels group into columns, the statistics shown as text, where
// the band and the markers sit, which marker the mouse takes and how a drag
// moves the range; and the drawing of the graph into an image. Every
// product is taken in 64 bits, so no count, level or width overflows.
#include "dialogs/GraphLabel.h"

#include <QColor>
#include <QFont>
#include <QImage>

#include <cstdint>
#include <vector>

// The grey levels of a camera: 256 for 8-bit monochrome (colour 0), else
// 2 to the power of the sensor's bit depth (bit depths outside 1 to 16 count as 16).
int32_t HistogramLevels(int32_t color, int32_t sensorBits);

// Levels per column: levels / width truncated, at least 1.
int32_t HistogramGroup(int32_t levels, int32_t width);

struct HISTOGRAMSTATS {
    int32_t Mean = 0;
    int32_t Lowest = -1;   // first occupied level, -1 when none
    int32_t Highest = -1;  // last occupied level, -1 when none
};
HISTOGRAMSTATS HistogramStats(const uint32_t* counts, int32_t n);

// Column totals of width + 10 columns: level i adds to column i / group.
std::vector<int64_t> HistogramColumns(const uint32_t* counts, int32_t n, int32_t group, int32_t width);
// The largest of total / group over the first width columns, at least 1.
int64_t HistogramPeak(const std::vector<int64_t>& columns, int32_t width, int32_t group);
// The top of a column's bar in an area of the height.
int32_t HistogramBarTop(int64_t total, int32_t group, int32_t height, int64_t peak);

// x of a level in an area of the width: width * level / levels.
int32_t HistogramLevelX(int32_t width, int32_t level, int32_t levels);

struct HISTOGRAMMARKERS {
    int32_t MinX = 0;
    int32_t MaxX = 0;
};
// Marker positions: at the range's ends while the correction is on, else
// at the area's ends.
HISTOGRAMMARKERS HistogramMarkers(bool correction, int32_t min, int32_t max, int32_t width, int32_t levels);

// The frame's axis for the mouse: its left edge and width in pixels.
struct HISTOGRAMAXIS {
    int32_t Left = 0;
    int32_t Width = 1;  // taken as 1 when less
    int32_t Levels = 256;
};
int32_t HistogramLevelAt(const HISTOGRAMAXIS& axis, int32_t x);
// About ten pixels, in levels.
int32_t HistogramTolerance(const HISTOGRAMAXIS& axis);

enum : int32_t { HISTDRAG_NONE = 0, HISTDRAG_MIN = 1, HISTDRAG_MAX = 2, HISTDRAG_BAND = 3 };
// What a level near the range takes: Min, Max, the band's middle or nothing.
int32_t HistogramHit(int32_t min, int32_t max, int32_t level, int32_t tolerance);

struct HISTOGRAMDRAG {
    int32_t State = HISTDRAG_NONE;
    int32_t Origin = 0;  // x of the last band step
    int32_t Min = 0;
    int32_t Max = 0;
};
// One drag step with the mouse at x: the level under it clamped to the
// levels moves Min or Max (the drag ends where Min would meet Max) or the
// band (by pixels converted to levels, or taken as levels when pixelsAreLevels;
// the drag ends at either end).
HISTOGRAMDRAG HistogramDragStep(HISTOGRAMDRAG drag, const HISTOGRAMAXIS& axis, int32_t x, bool pixelsAreLevels);

// Puts an unusable range right: Min = Max gives 0..levels, Min below 0
// gives 0, Max above levels gives levels; swap first swaps an inverted range.
// True when anything changed.
bool NormaliseHistogramRange(int32_t& min, int32_t& max, int32_t levels, bool swap);

struct HISTOGRAMLOOK {
    bool Correction = false;
    int32_t Min = 0;
    int32_t Max = 0;
    bool BandHover = false;
};
inline const QColor kHistogramBand(66, 170, 199);
inline const QColor kHistogramBandHover(127, 186, 0);
inline const QColor kHistogramInverted(218, 98, 114);

// The font of the graph's texts: Japanese glyphs of fixed pitch, whose
// lines (ascent and descent) fit the 10 pixels between the texts' rows.
const QFont& HistogramTextFont();

// The three statistics ("Avg:", "Max:", "Min:") in rows of the graph's
// area, 60 pixels left of its right edge.
std::vector<GRAPHLABEL> HistogramTexts(const QRect& area, const HISTOGRAMSTATS& stats);

// Draws the graph of the counts (n of them, read as levels levels: the
// shorter of the two counts) into image (its size is the drawing area):
// background, band, one bar per column and the three texts. The statistics
// of the texts.
HISTOGRAMSTATS DrawHistogram(QImage& image, const uint32_t* counts, int32_t n, int32_t levels,
                             const HISTOGRAMLOOK& look);

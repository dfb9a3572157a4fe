#pragma once
// The line-profile graph without a window: the choice of grid steps, the
// places of grid lines and labels, the value-axis drag, the drawing of the
// curves into an image and the samples as text. Coordinates are those of
// the graph area, which starts at the window's top-left corner.
#include "app/ProfileList.h"
#include "dialogs/GraphLabel.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Where the value axis stands right of the area's left edge, and where the
// sample axis stands above its bottom edge.
constexpr int32_t PROFILE_AXIS_LEFT = 50;
constexpr int32_t PROFILE_AXIS_BOTTOM = 30;

// The step of grid lines over extent pixels showing count units: for each
// multiple in turn, and within it for the spacings 50 to 90 pixels, count
// over (extent / spacing), rounded down to the multiple; the first that is
// not 0. 2 when none is.
int32_t ProfileGridStep(int32_t extent, int32_t count, std::span<const int32_t> multiples);
int32_t ProfileSampleStep(int32_t width, int32_t samples);  // multiples 50, 20, 10, 5
int32_t ProfileValueStep(int32_t height, int32_t ymax);     // multiples 1000, 500, 100, 10

// The curves and the background a graph shows.
struct PROFILESWITCHES {
    int32_t Luminance = 1;
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;
    int32_t WhiteBack = 0;
};

// Grid and labels of a graph area for n samples and the value axis 0 to
// ymax, the labels in LabelFont.
struct PROFILEGRID {
    int32_t SampleStep = 2;
    int32_t ValueStep = 2;
    int32_t SampleDivisions = 0;
    int32_t ValueDivisions = 0;
    std::vector<int32_t> RowY;     // horizontal grid lines
    std::vector<int32_t> ColumnX;  // vertical grid lines
    QFont LabelFont;
    std::vector<GRAPHLABEL> Labels;
};
PROFILEGRID ComputeProfileGrid(const QRect& area, int32_t samples, int32_t ymax, const QFont& font);

// The value-axis drag: the upper end that puts the value grabbed at grabY
// (from the area's top) when the axis ran from lower to upperAtGrab under
// the cursor at cursorY; between lower + 2 and fullScale.
int32_t ProfileDragUpper(const QRect& area, int32_t grabY, int32_t lower, int32_t upperAtGrab, int32_t cursorY,
                         int32_t fullScale);

// The strip left of the value axis where the axis can be dragged.
QRect ProfileAxisStrip(const QRect& area);

// Draws the graph over the whole image (the area's size): background, the
// strip lit when stripLit, axes, grid, curves and labels, the labels in
// font; the grid and labels drawn.
PROFILEGRID DrawProfileGraph(QImage& image, std::span<const PROFILESAMPLE> samples, int32_t ymax,
                      const PROFILESWITCHES& switches, bool stripLit, const QFont& font);

// The samples as text: per sample "%d" of its index, then ",%d" of each
// switched-on curve (luminance, red, green, blue), then CR LF.
std::string ProfileCsvText(std::span<const PROFILESAMPLE> samples, const PROFILESWITCHES& switches);

#pragma once
// Where the image-settings hosts put their parameter panels: one column
// with the histogram beside it, or two columns. Pure functions of the
// panels' sizes and availability, the host's template client size and its
// OK button; the hosts only move and resize by the result.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

constexpr int32_t kImageSetPanelCount = 29;
constexpr int32_t kHistogramPanel = 28;

struct PANELSHAPE {
    bool Present = false;    // the panel exists
    bool Available = false;  // its IsAvailable answer
    QSize Size;              // its client size
};

struct HOSTLAYOUT {
    std::array<bool, kImageSetPanelCount> Shown = {};
    std::array<QPoint, kImageSetPanelCount> Position = {};
    int32_t ButtonShift = 0;  // how far OK, Default and Cancel move down
    QSize Client;             // the host's new client size
};

using PANELSHAPES = std::array<PANELSHAPE, kImageSetPanelCount>;

// Positions 0-27 one below the other from the top left, the histogram
// (28, shown whenever it exists) to their right at the top. The buttons
// move below content that reaches their top; the host grows to hold the
// content and never shrinks below its template.
HOSTLAYOUT LayoutOneColumn(const PANELSHAPES& panels, QSize templateClient, QRect okButton);
// Bayer conversion (0) and the colour filter (2) down the left column,
// every other panel down the right one; the buttons move below content
// that reaches their top.
HOSTLAYOUT LayoutTwoColumns(const PANELSHAPES& panels, QSize templateClient, QRect okButton);

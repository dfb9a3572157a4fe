/*
 * Computes panel positions, the client size and the button shift without touching a widget. Both
 * layouts walk the panels in index order, stack those that are present and available, and leave
 * the others with Shown false. PlaceButtons then sets the height from the lowest content, so it
 * runs after the stacking.
 */
#include "dialogs/ImageSetLayout.h"

#include <algorithm>

namespace {

bool Placed(const PANELSHAPE& panel)
{
    return panel.Present && panel.Available;
}

// The buttons below content reaching down to contentBottom; the client
// height follows them.
void PlaceButtons(HOSTLAYOUT& layout, int32_t contentBottom, QSize templateClient, QRect okButton)
{
    // Content ending at 250 with the OK button's top at 203 shifts the buttons by 47, and a
    // template height of 223 becomes 270. Content ending above the button gives 0 rather than a
    // negative shift.
    layout.ButtonShift = std::max(0, contentBottom - okButton.top());
    layout.Client.setHeight(templateClient.height() + layout.ButtonShift);
}

}  // namespace

HOSTLAYOUT LayoutOneColumn(const PANELSHAPES& panels, QSize templateClient, QRect okButton)
{
    HOSTLAYOUT layout;
    int32_t y = 0;
    int32_t width = 0;
    for (int32_t i = 0; i < kHistogramPanel; ++i) {
        if (!Placed(panels[i]))
            continue;
        layout.Shown[i] = true;
        layout.Position[i] = QPoint(0, y);
        y += panels[i].Size.height();
        width = std::max(width, panels[i].Size.width());
    }
    int32_t right = width;
    int32_t bottom = y;
    // The histogram is placed after the loop because its x is the width of the widest stacked
    // panel. Only Present is tested here, so Available has no effect on it.
    const PANELSHAPE& histogram = panels[kHistogramPanel];
    if (histogram.Present) {
        layout.Shown[kHistogramPanel] = true;
        layout.Position[kHistogramPanel] = QPoint(width, 0);
        right = width + histogram.Size.width();
        bottom = std::max(bottom, histogram.Size.height());
    }
    layout.Client.setWidth(std::max(templateClient.width(), right));
    PlaceButtons(layout, bottom, templateClient, okButton);
    return layout;
}

HOSTLAYOUT LayoutTwoColumns(const PANELSHAPES& panels, QSize templateClient, QRect okButton)
{
    HOSTLAYOUT layout;
    int32_t yLeft = 0;
    int32_t wLeft = 0;
    int32_t yRight = 0;
    int32_t wRight = 0;
    for (int32_t i = 0; i < kImageSetPanelCount; ++i) {
        if (!Placed(panels[i]))
            continue;
        layout.Shown[i] = true;
        const QSize size = panels[i].Size;
        if (i == 0 || i == 2) {
            layout.Position[i] = QPoint(0, yLeft);
            yLeft += size.height();
            wLeft = std::max(wLeft, size.width());
        } else {
            layout.Position[i] = QPoint(wLeft, yRight);
            yRight += size.height();
            wRight = std::max(wRight, size.width());
        }
    }
    layout.Client.setWidth(std::max(templateClient.width(), wLeft + wRight));
    PlaceButtons(layout, std::max(yLeft, yRight), templateClient, okButton);
    return layout;
}

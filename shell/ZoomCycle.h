#pragma once
// The zoom steps of the status bar's zoom pane: fit (0), 50, 100, 200, 400,
// 800 and 1600 percent in a cycle. A zoom between two steps (set elsewhere)
// goes to the next step up or down.
#include <QString>
#include <cstdint>

int32_t NextZoom(int32_t zoom);
int32_t PreviousZoom(int32_t zoom);

// The zoom pane's text: "Fit" for 0, else "%d%".
QString ZoomText(int32_t zoom);

#pragma once
// The zoom steps: fit (0), 50, 100, 200, 400, 800 and 1600 percent. The
// status bar's zoom pane cycles through them; the zoom popup's step buttons
// stop at both ends. A zoom between two steps (set elsewhere) goes to the
// next step up or down.
#include <QString>
#include <cstdint>

int32_t NextZoom(int32_t zoom);
int32_t PreviousZoom(int32_t zoom);

// The zoom popup's ">>": the next step above zoom, 1600 at and beyond it.
int32_t ZoomStepUp(int32_t zoom);
// The zoom popup's "<<": the next step below zoom, fit (0) at and below 50.
int32_t ZoomStepDown(int32_t zoom);

// The zoom pane's text: "Fit" for 0, else "%d%".
QString ZoomText(int32_t zoom);

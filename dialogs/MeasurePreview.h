#pragma once
// The sample drawings of the drawing settings dialog's preview, one per
// tab: the settings of that tab drawn into a 24-bit image, cleared to black
// first. The settings are read once (under the measurement chain's lock)
// into a snapshot, so that drawing takes nothing from theApp.
#include "app/ZurazuzApp.h"
#include "measure/ScaleParam.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CDibImage;

// Tabs of the drawing settings dialog, in order.
enum MEASURESETTAB : int32_t {
    TAB_RESULT,
    TAB_CROSSLINE,
    TAB_GRID,
    TAB_SCALE,
    TAB_CIRCLE,
    TAB_COUNTER,
    TAB_COUNT
};

// Pen and label of a measurement style.
struct PREVIEWSTYLE {
    COLORREF PenColor = 0;
    int32_t PenWidth = 0;
    LOGFONTW Font = {};
    COLORREF TextColor = 0;
};

struct PREVIEWSETTINGS {
    PREVIEWSTYLE Measure;
    int32_t ShowNumbers = 0;
    PREVIEWSTYLE CrossLine;
    int32_t CrossPosFlg = 0;
    GRIDOPTIONS Grid = {};
    bool HasScale = false;  // the scale page has a current calibration
    SCALEBAR Scale = {};
    TARGETOPTIONS Target = {};
    COLORREF CounterColor = 0;
};

// The settings the samples draw, with the scale page's calibration (null
// when it has none).
PREVIEWSETTINGS ReadPreviewSettings(const SCALEPARAM* scale);

// Clears image to black and draws the sample of tab into it. The image
// holds the preview area at ratio device pixels a window unit (the screen's
// scale): the samples keep their places in window units and are drawn at
// the device's pixels, pens in device pixels, as the picture's overlays
// are. Returns false (image untouched) when it is not a drawable 24-bit
// image or the ratio is not above 0.
bool DrawMeasurePreview(CDibImage& image, int32_t tab, const PREVIEWSETTINGS& settings, double ratio = 1.0);

// Where the count-mark sample puts its ten marks.
inline constexpr POINT kPreviewMarks[10] = {{310, 110}, {217, 60}, {340, 80}, {47, 192}, {120, 80},
                                            {260, 140}, {104, 55}, {69, 91},  {312, 200}, {210, 110}};

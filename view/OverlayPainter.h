#pragma once
// The overlays drawn over a picture besides the measurement objects: grid,
// target, profile lines, reference cross and scale bar, and the
// binarisation that comes before them. Each draws onto a given painter at a
// view (scroll offset, picture rectangle, screen pixels per image pixel)
// from settings passed in.
#include "app/ProfileList.h"
#include "app/ZurazuzApp.h"
#include "measure/MeasureDraw.h"
#include "measure/ScaleParam.h"

#include <QLine>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <vector>

class CDibImage;

// The binarisation method of a "BinaryType": 1 gives 2, 2 gives 1, 3 gives
// 0, 4 gives 4, any other value 3.
int32_t BinaryMethod(int32_t binaryType);
// Binarises a 24- or 32-bit image in place at level (type 4 reads a copy).
// True on success.
bool BinarizeImage(CDibImage& image, int32_t binaryType, int32_t level);

// The first grid line: an offset whose size exceeds the interval becomes
// its remainder, sign kept.
int32_t GridStart(int32_t offset, int32_t interval);
// Grid lines over an image of that size; 0 (nothing drawn) for an interval
// of 0 or less, else 1.
int32_t DrawGrid(QPainter& painter, const GRIDOPTIONS& grid, int32_t imageWidth, int32_t imageHeight,
                 const MEASUREVIEW& view);

// Target unit over calibration unit: 1 for pixel, equal units or a target
// unit outside 0 to 3, else the ratio of their sizes in metres.
double TargetUnitFactor(int32_t targetUnit, MEASUREUNIT calibrationUnit);
// The interval text of a target: "Interval = %d %s".
QString TargetIntervalText(const TARGETOPTIONS& target);
// Circles, coordinate text and cross of the target of calibration scale,
// drawn at width 1 (whatever the stored widths). Only the circles that can
// reach the picture are drawn. The interval text goes at (textX, textY).
void DrawTarget(QPainter& painter, const TARGETOPTIONS& target, const SCALEPARAM& scale, const MEASUREVIEW& view,
                QPoint intervalTextAt);
// The complete lines of a profile list (no end coordinate left at -1), in
// image pixels: copied under the list's shared lock, each entry's ends
// under the entry's lock.
std::vector<QLine> CopyProfileLines(const CProfileList& list);
// Profile lines, green, width 1.
void DrawProfileLines(QPainter& painter, const std::vector<QLine>& lines, const MEASUREVIEW& view);
// The reference cross of a calibration, green, width 1.
void DrawReferenceCross(QPainter& painter, const SCALEPARAM& scale, const MEASUREVIEW& view);
// The scale bar of a calibration with its texts in the unit text given.
void DrawScaleBarOverlay(QPainter& painter, const SCALEPARAM& scale, const MEASUREVIEW& view,
                         const QString& unitText);

#pragma once
// Drawing of measurement and overlay objects onto an image of a window
// (the back buffer, or a saved copy) at the window's zoom and scroll. The
// settings the drawing reads come in the view; objects are not changed.
#include "measure/MeasureBase.h"
#include "platform/WinTypes.h"

#include <QPainter>
#include <QRect>
#include <cstdint>
#include <vector>

// Where and how a window draws its objects.
struct MEASUREVIEW {
    double ox = 0.0;  // scroll offset, image pixels (never positive)
    double oy = 0.0;
    RECT client = {};  // the picture rectangle, screen pixels
    double zx = 1.0;  // screen pixels per image pixel
    double zy = 1.0;
    int32_t cameraIndex = 0;    // the window's camera
    int32_t linkMeasure = 0;    // objects of the other camera are drawn too
    int32_t showNumbers = 0;    // labels carry their row numbers
    int32_t crossPosFlg = 0;    // cross lines show their coordinates
    // Device pixels per screen pixel: a painter that draws for a screen of
    // a higher scale carries this scale, so that text is laid out at the
    // device's pixels while every place stays in screen pixels; pens keep
    // their width in device pixels.
    double ratio = 1.0;
};

// The widest pen drawn; narrower than 1 draws 1.
inline constexpr int32_t kMaxPenWidth = 20;
// How far the base line of a perpendicular reaches, in image pixels.
inline constexpr double kVerticalReach = 2500.0;

// Draws one object; 0 (nothing drawn) without painter or object, or for an
// object of the other camera while the Measure link is off, else 1 (also
// for kinds that draw nothing).
int32_t DrawMeasureObject(QPainter* painter, const CMeasureBase* object, const MEASUREVIEW& view);
// Where a label of size goes beside the point p of the picture (its
// top-left corner): kLabelGap pixels below and right of p, turned to the
// left of p or above it where the picture's right or bottom edge would cut
// it, and kept within the picture where it fits on neither side. A point
// outside the picture keeps its label below and right of it.
inline constexpr int32_t kLabelGap = 5;
QPoint LabelBesidePoint(QPoint p, QSize size, const RECT& picture);
// The size of text laid out from its top-left corner in the painter's font.
QSize LabelSize(const QPainter& painter, const QString& text);

// The pixels DrawMeasureObject paints of object within the view's picture
// (view.client.right x view.client.bottom from the painter's origin): for
// each band of bandHeight rows from the top, the rectangle from the first
// to the last painted pixel in it; none for a band it paints nothing in.
std::vector<QRect> DrawnBands(const CMeasureBase& object, const MEASUREVIEW& view, int32_t bandHeight);
// The circle kinds (1 and 6), the two-circle kind (4) and the perpendicular
// (2); 0 without painter or without a point, else 1.
int32_t DrawCircle(QPainter* painter, const CMeasureBase& object, const MEASUREVIEW& view);
int32_t DrawTwoCircle(QPainter* painter, const CMeasureBase& object, const MEASUREVIEW& view);
int32_t DrawVertical(QPainter* painter, const CMeasureBase& object, const MEASUREVIEW& view);

// The pen of an overlay line: width DrawnPenWidth(width), flat caps,
// mitred joins. At a view of ratio other than 1 the width counts the
// device's own pixels (a cosmetic pen): a line of width 1 is one pixel of
// the screen, whatever its scale.
QPen OverlayPen(COLORREF color, int32_t width, const MEASUREVIEW& view, Qt::PenStyle style = Qt::SolidLine);
// A screen coordinate: truncated toward zero and kept within +-10^8, the
// range a painter takes.
int32_t ScreenInt(double value);
// The pen width drawn for a stored one: 1 to kMaxPenWidth.
int32_t DrawnPenWidth(int32_t width);
// The label position i: the stored one when the label was placed by hand
// (flag i is 1), else the given default.
DPOINT LabelPosition(const CMeasureBase& object, int32_t i, DPOINT otherwise);
// The points an object draws: UsedPointCount, but never more than its
// point array holds.
int32_t DrawnPointCount(const CMeasureBase& object);
// The part [from, to] of the segment a-b (as lengths from a) that lies in
// the box from low to high; false when none does.
bool ClipSegment(DPOINT a, DPOINT b, DPOINT low, DPOINT high, double& from, double& to);

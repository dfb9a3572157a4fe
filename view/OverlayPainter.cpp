/*
 * Draws the overlays of an image window and turns an image into a binary one. The overlay geometry
 * is held in image pixels; Screen adds the view's origin and applies its zoom, while lengths given
 * in calibrated units are first divided by the length per pixel. The exported Draw functions that
 * change the painter save and restore it, so they can be called one after another. Profile lines
 * take two steps: CopyProfileLines makes a copy under the locks, and DrawProfileLines paints from
 * that copy without them.
 */
#include "view/OverlayPainter.h"

#include "imaging/Binarize.h"
#include "imaging/DibImage.h"
#include "measure/LogFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace {

// The origin is added before the zoom, so view.ox and view.oy count in image pixels, not screen
// pixels.
QPoint Screen(const MEASUREVIEW& view, double x, double y)
{
    return {ScreenInt((x + view.ox) * view.zx), ScreenInt((y + view.oy) * view.zy)};
}

// The GDI pen styles 0 to 4 (solid, dash, dot, dash-dot, dash-dot-dot).
Qt::PenStyle PenStyle(int32_t style)
{
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                          Qt::DashDotDotLine};
    return style >= 0 && style < 5 ? styles[style] : Qt::SolidLine;
}

// Moving the painter to the point first makes the rotation turn around the text's top left corner.
// A negative angle turns counter-clockwise, so -90 makes the text read upward.
void TextAt(QPainter& painter, QPoint at, const QString& text, double angle = 0.0)
{
    painter.save();
    painter.translate(at);
    if (angle != 0.0)
        painter.rotate(angle);
    painter.drawText(QRect(0, 0, 4000, 4000), Qt::AlignLeft | Qt::AlignTop, text);
    painter.restore();
}

// The unit indexes the table unchecked: callers must pass 0 to 3, as TargetUnitFactor makes sure.
double MetresOf(int32_t unit)
{
    static const double metres[] = {1e-6, 1e-3, 1e-2, 1.0};
    return metres[unit];
}

// The circles k of half-axes k rx, k ry around c that can reach the
// picture: in coordinates where they are unit circles, those between the
// picture's nearest and farthest point.
void CircleRange(QPoint c, double rx, double ry, const RECT& picture, int64_t count, int64_t& first, int64_t& last)
{
    const double left = (picture.left - c.x()) / rx, right = (picture.right - c.x()) / rx;
    const double top = (picture.top - c.y()) / ry, bottom = (picture.bottom - c.y()) / ry;
    // A side's distance counts only when the centre lies outside the picture on that side; inside,
    // it is 0.
    const double nx = std::max({left, 0.0, -right}), ny = std::max({top, 0.0, -bottom});
    const double fx = std::max(std::abs(left), std::abs(right)), fy = std::max(std::abs(top), std::abs(bottom));
    // One circle is added at either end as a margin. With the centre at (-1000, 300), half-axes of
    // 100 and a picture of 800 x 600, the nearest distance is 10 and the farthest about 18.2, so
    // circles 9 to 20 are drawn, or fewer if count is lower.
    first = std::max<int64_t>(1, int64_t(std::floor(std::hypot(nx, ny))) - 1);
    // The cap of 4e18 keeps the cast within int64_t when the half-axes are tiny.
    last = std::min<int64_t>(count, int64_t(std::min(std::ceil(std::hypot(fx, fy)) + 1, 4e18)));
}

void DrawTargetCircles(QPainter& painter, const TARGETOPTIONS& target, const MEASUREVIEW& view, QPoint c, double rx,
                       double ry)
{
    // Written as a negated condition so that NaN is refused too. An infinite half-axis, as from a
    // length per pixel of 0, would make the circle range meaningless.
    if (!(rx > 0 && ry > 0 && std::isfinite(rx) && std::isfinite(ry)))
        return;
    painter.setPen(OverlayPen(COLORREF(target.CircleColor), 1, view, PenStyle(target.CirclePenStyle)));
    painter.setBrush(Qt::NoBrush);
    int64_t first = 0, last = 0;
    CircleRange(c, rx, ry, view.client, target.CircleNum, first, last);
    for (int64_t k = first; k <= last; ++k)
        painter.drawEllipse(c, ScreenInt(double(k) * rx), ScreenInt(double(k) * ry));
}

void DrawTargetCross(QPainter& painter, const TARGETOPTIONS& target, const MEASUREVIEW& view, QPoint c, int gx,
                     int gy)
{
    painter.setPen(OverlayPen(COLORREF(target.LineColor), 1, view, PenStyle(target.LinePenStyle)));
    const int right = int(view.client.right), bottom = int(view.client.bottom);
    // Without DrawCenter the lines run through the centre; with it they leave a gap of gx and gy
    // on each side of it.
    if (!target.DrawCenter) {
        painter.drawLine(c.x(), 0, c.x(), bottom);
        painter.drawLine(0, c.y(), right, c.y());
        return;
    }
    painter.drawLine(c.x(), 0, c.x(), c.y() - gy);
    painter.drawLine(c.x(), c.y() + gy, c.x(), bottom);
    painter.drawLine(0, c.y(), c.x() - gx, c.y());
    painter.drawLine(c.x() + gx, c.y(), right, c.y());
}

}  // namespace

int32_t BinaryMethod(int32_t binaryType)
{
    switch (binaryType) {
    case 1:
        return BIN_RED;
    case 2:
        return BIN_GREEN;
    case 3:
        return BIN_BLUE;
    case 4:
        return BIN_DIFFERENCE;
    default:
        return BIN_BRIGHTNESS;
    }
}

bool BinarizeImage(CDibImage& image, int32_t binaryType, int32_t level)
{
    IMGCONVPARAM param = {};
    InitImgConvParam(&param);
    param.level = level;
    param.method = BinaryMethod(binaryType);
    param.distance = 2;
    IMGDESC dst = image.Describe(nullptr);
    // The other methods convert in place, with the image as both source and destination.
    if (param.method != BIN_DIFFERENCE)
        return ImgConvertFormat(&dst, &dst, reinterpret_cast<IMGPARAM*>(&param), nullptr, 0) == IMG_OK;
    // The difference method reads from a copy, so that pixels already written can't feed into
    // later results. If the copy can't be made, the image is left unchanged.
    CDibImage copy;
    if (!copy.CreateMemory(image.m_Width, image.m_Height, image.m_BitCount))
        return false;
    std::copy_n(image.Row(0), image.ImageSize(), copy.Row(0));
    IMGDESC src = copy.Describe(nullptr);
    return ImgConvertFormat(&dst, &src, reinterpret_cast<IMGPARAM*>(&param), nullptr, 0) == IMG_OK;
}

int32_t GridStart(int32_t offset, int32_t interval)
{
    // The remainder keeps the offset's sign: with an interval of 100, 250 becomes 50 and -250
    // becomes -50, while 100 stays 100. Widening to 64 bits keeps abs defined for the smallest
    // int32_t.
    if (interval > 0 && std::abs(int64_t(offset)) > interval)
        return offset % interval;
    return offset;
}

int32_t DrawGrid(QPainter& painter, const GRIDOPTIONS& grid, int32_t imageWidth, int32_t imageHeight,
                 const MEASUREVIEW& view)
{
    // Also guards the divisions by the interval below.
    if (grid.Interval <= 0)
        return 0;
    painter.save();
    painter.setPen(OverlayPen(COLORREF(grid.Color), grid.Width, view));
    // 64-bit arithmetic, because an offset plus a multiple of a large interval can exceed int32_t.
    const int64_t interval = grid.Interval;
    const int64_t x0 = GridStart(grid.OffsetX, grid.Interval), y0 = GridStart(grid.OffsetY, grid.Interval);
    const int bottom = ScreenInt(imageHeight * view.zy), right = ScreenInt(imageWidth * view.zx);
    // The extra step covers the far edge when the start is negative: for a width of 640, an
    // interval of 100 and a start of -50, the lines run from -50 to 650.
    for (int64_t i = 0; i <= imageWidth / interval + 1; ++i) {
        const int x = Screen(view, double(x0 + i * interval), 0).x();
        painter.drawLine(x, 0, x, bottom);
    }
    for (int64_t j = 0; j <= imageHeight / interval + 1; ++j) {
        const int y = Screen(view, 0, double(y0 + j * interval)).y();
        painter.drawLine(0, y, right, y);
    }
    painter.restore();
    return 1;
}

// Multiplies a length in the target's unit to give it in the calibration's unit: target unit 1
// (1e-3 m) with calibration unit 0 (1e-6 m) gives 1000. Units outside 0 to 3, such as the target's
// pixel unit 4, leave the length as it is.
double TargetUnitFactor(int32_t targetUnit, MEASUREUNIT calibrationUnit)
{
    if (targetUnit < 0 || targetUnit > 3 || targetUnit == calibrationUnit || calibrationUnit < 0 ||
        calibrationUnit > 3)
        return 1.0;
    return MetresOf(targetUnit) / MetresOf(calibrationUnit);
}

QString TargetIntervalText(const TARGETOPTIONS& target)
{
    QString unit;
    if (target.Unit == 4)
        unit = QStringLiteral("Pixel");
    else if (target.Unit >= 0 && target.Unit <= 3)
        unit = QString::fromUtf16(UnitPrefix(target.Unit)) + u'm';
    return QStringLiteral("Interval = %1 %2").arg(target.Interval).arg(unit);
}

void DrawTarget(QPainter& painter, const TARGETOPTIONS& target, const SCALEPARAM& scale, const MEASUREVIEW& view,
                QPoint intervalTextAt)
{
    // The position label depends on this as well: ShowText alone draws nothing.
    if (!target.ShowCircle && !target.ShowCrossLine)
        return;
    painter.save();
    const bool pixels = target.Unit == 4;
    const double u = TargetUnitFactor(target.Unit, scale.Unit);
    // The interval in image pixels, separately for x and y as the calibration may differ between
    // them. An interval of 1 in unit 1, calibrated at 2 per pixel in unit 0, gives 1 * 1000 / 2 =
    // 500 pixels, or 250 on the screen at a zoom of 0.5.
    const double ix = pixels ? target.Interval : target.Interval * u / ScaleXPerPixel(scale);
    const double iy = pixels ? target.Interval : target.Interval * u / ScaleYPerPixel(scale);
    const QPoint c = Screen(view, target.Pos.x, target.Pos.y);
    const double rx = ix * view.zx, ry = iy * view.zy;
    if (target.ShowCircle) {
        DrawTargetCircles(painter, target, view, c, rx, ry);
        if (target.ShowPitch) {
            LOGFONTW font = {};
            font.lfHeight = 15;
            // Copies the 12 characters without a terminator; the zeroed LOGFONTW supplies it.
            std::copy_n(u"MS UI Gothic", 12, font.lfFaceName);
            // The fixed scale of 1.0 keeps this text the same size at every zoom, unlike the
            // position label, whose font follows view.zy.
            painter.setFont(FontFromLogFont(font, 1.0));
            painter.setPen(Qt::black);
            painter.setBackgroundMode(Qt::OpaqueMode);
            painter.setBackground(Qt::white);
            TextAt(painter, intervalTextAt, TargetIntervalText(target));
            // Put back here because the position label is drawn before the painter is restored and
            // would otherwise get the white background.
            painter.setBackgroundMode(Qt::TransparentMode);
        }
    }
    if (target.ShowText) {
        painter.setFont(FontFromLogFont(target.Font, view.zy));
        painter.setPen(ColorFromColorRef(COLORREF(target.TextColor)));
        const QString text = QStringLiteral("(%1 , %2)").arg(target.Pos.x).arg(target.Pos.y);
        TextAt(painter, LabelBesidePoint(c, LabelSize(painter, text), view.client), text);
    }
    if (target.ShowCrossLine) {
        // The gap in the cross equals one interval, so its lines begin at the first circle.
        const int gx = pixels ? ScreenInt(target.Interval * view.zx) : ScreenInt(rx);
        const int gy = pixels ? ScreenInt(target.Interval * view.zy) : ScreenInt(ry);
        DrawTargetCross(painter, target, view, c, gx, gy);
    }
    painter.restore();
}

std::vector<QLine> CopyProfileLines(const CProfileList& list)
{
    std::vector<QLine> lines;
    // Lock order is the list, then one entry at a time. The list stays locked for the whole walk,
    // since the count and the entries must belong together.
    std::shared_lock lock(list.m_Lock);
    const int32_t count = list.Count();
    for (int32_t i = 0; i < count; ++i) {
        PROFILEENTRY* entry = list.At(i);
        std::lock_guard ends(entry->Lock);
        // A coordinate of -1 marks an end that isn't set; one such value leaves out the whole
        // line. All four are read under the entry's lock, so a line never mixes old and new ends.
        if (entry->x0 != -1 && entry->y0 != -1 && entry->x1 != -1 && entry->y1 != -1)
            lines.emplace_back(entry->x0, entry->y0, entry->x1, entry->y1);
    }
    return lines;
}

void DrawProfileLines(QPainter& painter, const std::vector<QLine>& lines, const MEASUREVIEW& view)
{
    if (lines.empty())
        return;
    painter.save();
    painter.setPen(OverlayPen(0x00FF00, 1, view));
    for (const QLine& line : lines)
        painter.drawLine(Screen(view, line.x1(), line.y1()), Screen(view, line.x2(), line.y2()));
    painter.restore();
}

void DrawReferenceCross(QPainter& painter, const SCALEPARAM& scale, const MEASUREVIEW& view)
{
    painter.save();
    painter.setPen(OverlayPen(0x00FF00, 1, view));
    const double x = scale.Pos.x, y = scale.Pos.y;
    // The arms may differ in length; their ends are the centres of handle boxes 1 to 4 in
    // CalibrationHandleAt.
    painter.drawLine(Screen(view, x - scale.Size.left, y), Screen(view, x + scale.Size.right, y));
    painter.drawLine(Screen(view, x, y - scale.Size.top), Screen(view, x, y + scale.Size.bottom));
    painter.restore();
}

void DrawScaleBarOverlay(QPainter& painter, const SCALEPARAM& scale, const MEASUREVIEW& view, const QString& unitText)
{
    const SCALEBAR& bar = scale.Scale;
    // Lengths in image pixels: a bar of 100 units at 0.5 units per pixel spans 200 pixels, from ax
    // - 200 to ax.
    const double lx = bar.Size.x / ScaleXPerPixel(scale), ly = bar.Size.y / ScaleYPerPixel(scale);
    const double ax = bar.Pos.x, ay = bar.Pos.y;
    painter.save();
    painter.setPen(OverlayPen(bar.Color, bar.Width, view));
    painter.drawLine(Screen(view, ax, ay), Screen(view, ax - lx, ay));
    painter.drawLine(Screen(view, ax - lx, ay - 5), Screen(view, ax - lx, ay + 5));
    // The right end gets a cap only for a plain horizontal bar; with type 1 the vertical bar rises
    // from that end instead.
    if (bar.Type == 0)
        painter.drawLine(Screen(view, ax, ay - 5), Screen(view, ax, ay + 5));
    if (bar.Type == 1) {
        painter.drawLine(Screen(view, ax, ay), Screen(view, ax, ay - ly));
        painter.drawLine(Screen(view, ax - 5, ay - ly), Screen(view, ax + 5, ay - ly));
    }
    painter.setPen(ColorFromColorRef(bar.TextColor));
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setFont(FontFromLogFont(bar.Font, view.zy));
    char number[64];
    // The label shows the calibrated length, not the pixel length. The buffer size bounds the
    // output, so a very long number is cut off but still terminated.
    std::snprintf(number, sizeof number, "%.2f", bar.Size.x);
    TextAt(painter, Screen(view, ax - lx / 2 - 30, ay + 15), QString::fromLatin1(number) + u' ' + unitText);
    if (bar.Type == 1) {
        std::snprintf(number, sizeof number, "%.2f", bar.Size.y);
        // Starts 30 image pixels below the middle of the vertical bar, because the turned text
        // runs upward from there.
        TextAt(painter, Screen(view, ax + 15, ay - ly / 2 + 30), QString::fromLatin1(number) + u' ' + unitText,
               -90.0);
    }
    painter.restore();
}

/*
 * Paints measurement objects, with their lines, crosses and value labels, through a QPainter, and
 * reports which pixels such a painting covers. DrawMeasureObject picks a routine by the object's
 * kind; the routines draw through a CObjectPainter, which turns image coordinates into screen
 * pixels with the view's offset and zoom and holds the current pen and text colour. An object with
 * m_Id 0 is still being created: the circle kinds then work from the clicked points instead of a
 * stored centre and radius. DrawnBands runs the same drawing into an alpha image and measures the
 * result.
 */
#include "measure/MeasureDraw.h"

#include "measure/AreaRect.h"
#include "measure/DrawText.h"
#include "measure/LogFont.h"
#include "measure/MeasureGeometry.h"
#include "measure/MeasureTexts.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The box a label is laid out in: room for any label a font of at most
// kMaxFontPixels can show.
constexpr int kTextBox = 1 << 20;

// The label font of a LOGFONTW at a zoom; the last one made on this thread
// is kept, as every object of a pass mostly shares one font.
const QFont& LabelFont(const LOGFONTW& logFont, double zoom)
{
    // One cache per thread, so threads drawing at once need no lock. The returned reference stays
    // valid on its thread, but the next call with another font or zoom changes the font behind it.
    thread_local LOGFONTW lastLogFont = {};
    thread_local double lastZoom = -1.0;
    thread_local QFont lastFont;
    // The whole struct is compared byte by byte, so leftover characters behind the end of the face
    // name can cause a needless rebuild, but not a wrong font.
    if (zoom != lastZoom || std::memcmp(&logFont, &lastLogFont, sizeof logFont) != 0) {
        lastFont = FontFromLogFont(logFont, zoom);
        lastLogFont = logFont;
        lastZoom = zoom;
    }
    return lastFont;
}

// Draws the parts of one object: its two pens, its font, the view's
// transform. The painter's state is restored when it ends.
class CObjectPainter {
public:
    // Leaves the normal pen and text colour selected, so a routine only selects what differs.
    // Painter, object and view are held by reference and must outlive this object.
    CObjectPainter(QPainter& painter, const CMeasureBase& object, const MEASUREVIEW& view)
        : m_Painter(painter), m_Object(object), m_View(view)
    {
        m_Painter.save();
        m_Painter.setBrush(Qt::NoBrush);
        m_Painter.setBackgroundMode(Qt::TransparentMode);
        m_Painter.setFont(LabelFont(object.m_Font, view.zy));
        // The height of a text line on the screen, by which stacked labels are spaced: lfHeight
        // -12 at zoom 1.5 gives 18. The sign is dropped as double, where even the lowest integer
        // has a magnitude, and the clamp comes before the cast to keep it in range.
        const double scaled = std::trunc(std::abs(double(object.m_Font.lfHeight)) * view.zy);
        m_Height = int(std::clamp(scaled, 0.0, double(kMaxFontPixels)));
        SelectPen(false);
        SelectText(false);
    }
    ~CObjectPainter() { m_Painter.restore(); }
    CObjectPainter(const CObjectPainter&) = delete;
    CObjectPainter& operator=(const CObjectPainter&) = delete;

    int Height() const { return m_Height; }
    // The offset is in image pixels, so it is added before scaling: x 120 with ox -20 at zx 2
    // gives 200.
    double ScreenX(double x) const { return (m_View.ox + x) * m_View.zx; }
    double ScreenY(double y) const { return (m_View.oy + y) * m_View.zy; }
    QPoint Screen(DPOINT p) const { return {ScreenInt(ScreenX(p.x)), ScreenInt(ScreenY(p.y))}; }
    // Keeps the fractions that Screen cuts off, so that a circle is not fitted through already
    // truncated points.
    DPOINT ScreenD(DPOINT p) const { return {ScreenX(p.x), ScreenY(p.y)}; }
    QPoint Point(int32_t i) const { return Screen(m_Object.Point(i)); }
    bool Selected(int32_t row) const { return m_Object.m_Selected.At(row) != 0; }
    int32_t Number(int32_t row) const { return m_View.showNumbers ? m_Object.m_Rows.At(row) : 0; }

    void SelectPen(bool inverted)
    {
        // An inverted colour is how a selected part shows.
        const COLORREF color = inverted ? InvertColorRef(m_Object.m_PenColor) : m_Object.m_PenColor;
        m_Painter.setPen(OverlayPen(color, m_Object.m_PenWidth, m_View));
    }
    void SelectText(bool inverted)
    {
        // Only remembered here; Text makes it the pen at the moment of drawing, so lines and
        // labels can be selected independently.
        m_TextColor = ColorFromColorRef(inverted ? InvertColorRef(m_Object.m_TextColor) : m_Object.m_TextColor);
    }
    void Select(bool pen, bool text)
    {
        SelectPen(pen);
        SelectText(text);
    }

    void Line(QPoint a, QPoint b) { m_Painter.drawLine(a, b); }
    void Cross(QPoint c)
    {
        // The arms are given in screen pixels, so a cross keeps its size at every zoom.
        m_Painter.drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
        m_Painter.drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
    }
    void Ellipse(QPoint c, int rx, int ry) { m_Painter.drawEllipse(c, rx, ry); }
    void Polyline(const QPoint* points, int count) { m_Painter.drawPolyline(points, count); }

    // Text with its top-left corner at p, turned by the font's escapement,
    // line breaks kept.
    void Text(QPoint p, const QString& text)
    {
        // Qt draws text in the pen's colour, so the line pen is set aside and put back at the end;
        // a caller can go on drawing lines after a label.
        const QPen pen = m_Painter.pen();
        m_Painter.setPen(m_TextColor);
        const double angle = TextAngle(m_Object.m_Font);
        if (angle == 0.0) {
            m_Painter.drawText(QRect(p, QSize(kTextBox, kTextBox)), Qt::AlignLeft | Qt::AlignTop, text);
        } else {
            // With the origin moved to p before the turn, the text swings about its own top-left
            // corner. The inner save and restore keep the turn away from later drawing.
            m_Painter.save();
            m_Painter.translate(p);
            m_Painter.rotate(angle);
            m_Painter.drawText(QRect(0, 0, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignTop, text);
            m_Painter.restore();
        }
        m_Painter.setPen(pen);
    }
    void Text(QPoint p, const std::u16string& text) { Text(p, QString::fromStdU16String(text)); }
    // Text beside the point p, inside the picture (LabelBesidePoint); a
    // turned font keeps it below and right of p.
    void TextBeside(QPoint p, const QString& text)
    {
        // LabelSize measures unturned text, so fitting its box to the picture's edges would say
        // nothing about a turned label.
        if (TextAngle(m_Object.m_Font) != 0.0) {
            Text({p.x() + kLabelGap, p.y() + kLabelGap}, text);
            return;
        }
        Text(LabelBesidePoint(p, LabelSize(m_Painter, text), m_View.client), text);
    }

    // The value label of result `result` with the number of row `row`.
    std::u16string Value(int32_t result, int32_t row, const char16_t* unit, int32_t axis = 0) const
    {
        return m_Object.LabelString(m_Object.Result(result), Number(row), 1, unit, axis);
    }

private:
    QPainter& m_Painter;
    const CMeasureBase& m_Object;
    const MEASUREVIEW& m_View;
    QColor m_TextColor;
    int m_Height = 0;
};

QPoint Offset(QPoint p, int dx, int dy)
{
    return {p.x() + dx, p.y() + dy};
}

// A circle through three screen points: its cross and the radius drawn in
// both directions; false when the points make no circle.
bool CircleThrough(CObjectPainter& draw, DPOINT a, DPOINT b, DPOINT c, QPoint& centre)
{
    DPOINT centreD = {};
    double radius = 0.0;
    // Fitted in screen coordinates, so the result is round on the screen even when zx and zy
    // differ, where StoredCircle draws an ellipse. centre is left as it was when the fit fails.
    if (!CircleFromThreePoints(draw.ScreenD(a), draw.ScreenD(b), draw.ScreenD(c), centreD, radius))
        return false;
    centre = {ScreenInt(centreD.x), ScreenInt(centreD.y)};
    const int r = ScreenInt(radius);
    draw.Ellipse(centre, r, r);
    draw.Cross(centre);
    return true;
}

// The range is half open: point `to` gets no cross, and an empty range draws nothing.
void CrossEach(CObjectPainter& draw, int32_t from, int32_t to)
{
    for (int32_t i = from; i < to; ++i)
        draw.Cross(draw.Point(i));
}

// A finished circle of centre point c and radius point r (its x), with its
// cross.
QPoint StoredCircle(CObjectPainter& draw, const CMeasureBase& object, const MEASUREVIEW& view, int32_t c, int32_t r)
{
    const QPoint centre = draw.Point(c);
    // Point r is no position: its x is a length in image pixels, so it is scaled without the
    // scroll offset. A radius of 50 at zx 2 and zy 1 gives half axes of 100 and 50.
    const double radius = object.Point(r).x;
    draw.Ellipse(centre, ScreenInt(radius * view.zx), ScreenInt(radius * view.zy));
    draw.Cross(centre);
    return centre;
}

// Result k is labelled with row k's number. With selections false no label is inverted, as for a
// circle still being created.
void CircleLabels(CObjectPainter& draw, QPoint centre, bool selections)
{
    for (int32_t k = 0; k < 4; ++k) {
        draw.SelectText(selections && draw.Selected(k));
        const std::u16string unit = k == 3 ? MeasureText(3148) : u"m";
        // At a text height of 12 the four labels start 5, 17, 29 and 41 pixels below the centre.
        draw.Text(Offset(centre, 5, 5 + k * draw.Height()), draw.Value(k, k, unit.c_str()));
    }
}

// Kind 0: the line P0-P1 and three labels at P2.
void DrawDistance(CObjectPainter& draw)
{
    const bool selected = draw.Selected(0);
    draw.Select(selected, selected);
    draw.Line(draw.Point(0), draw.Point(1));
    const QPoint at = draw.Point(2);
    // k picks both the result and the axis while the row stays 0, so the three labels share one
    // number. At a text height of 12 they start 0, 13 and 26 pixels below the point.
    for (int32_t k = 0; k < 3; ++k)
        draw.Text(Offset(at, 0, k * (draw.Height() + 1)), draw.Value(k, 0, u"m", k));
}

// Kind 3: segments with their labels and the total below the last one.
void DrawPolyline(CObjectPainter& draw, const CMeasureBase& object, int32_t n)
{
    DPOINT middle = {};
    for (int32_t i = 1; i < n; ++i) {
        // Row 0 stands for the whole line: selecting it inverts every segment but leaves their
        // labels normal, while row i inverts segment i together with its label.
        draw.Select(draw.Selected(i) || draw.Selected(0), draw.Selected(i));
        draw.Line(draw.Point(i - 1), draw.Point(i));
        middle = MidPoint(object.Point(i - 1), object.Point(i));
        draw.Text(draw.Screen(LabelPosition(object, i, middle)), draw.Value(i, i, u"m"));
        draw.Select(false, false);
    }
    if (n < 2)
        return;
    draw.SelectText(draw.Selected(0));
    // middle still belongs to the last segment. The 20 are image pixels, so the gap grows with the
    // zoom. Segments use label positions 1 to n - 1, which leaves position n for the total.
    const DPOINT total = LabelPosition(object, n, {middle.x, middle.y + 20.0});
    draw.Text(draw.Screen(total), draw.Value(0, 0, u"m"));
    draw.SelectText(false);
}

// Kind 5: the outline, closed and labelled once finished.
void DrawPolygon(CObjectPainter& draw, const CMeasureBase& object, int32_t n)
{
    const bool selected = draw.Selected(0);
    draw.Select(selected, selected);
    for (int32_t i = 1; i < n; ++i)
        draw.Line(draw.Point(i - 1), draw.Point(i));
    if (object.m_Id == 0 || n < 1)
        return;
    draw.Line(draw.Point(n - 1), draw.Point(0));
    // Two points enclose no area, so they get no label; the closing line has merely run back over
    // the first one.
    if (n < 3)
        return;
    // The mean of the corners, not the centre of the area, so closely spaced corners pull the
    // label towards them.
    DPOINT mean = {};
    for (int32_t i = 0; i < n; ++i) {
        mean.x += object.Point(i).x / n;
        mean.y += object.Point(i).y / n;
    }
    // A moved label is not looked up through LabelPosition here: its place is the entry at index
    // m_PointCount of the object's points, behind the counted corners.
    const DPOINT at = object.m_PointInts.At(0) == 0 ? mean : object.Point(object.m_PointCount);
    draw.Text(draw.Screen(at), draw.Value(0, 0, MeasureText(3148)));
}

// Kinds 7 and 8: the rectangle or parallelogram and its label at P3.
void DrawQuadrangle(CObjectPainter& draw, const CMeasureBase& object, int32_t n)
{
    const bool selected = draw.Selected(0);
    draw.Select(selected, selected);
    const QPoint p0 = draw.Point(0), p1 = draw.Point(1), p2 = draw.Point(2);
    // Two points give only the first side of a parallelogram, so there is no value to label yet.
    if (object.m_Kind == MK_AREARHOMBUS && n == 2) {
        draw.Line(p0, p1);
        return;
    }
    if (n == 2 && object.m_Kind == MK_AREARECT) {
        // With two points the rectangle is upright and they are opposite corners: (10,10) and
        // (50,30) add (10,30) and (50,10).
        const QPoint outline[] = {p0, {p0.x(), p1.y()}, p1, {p1.x(), p0.y()}, p0};
        draw.Polyline(outline, 5);
    } else if (n == 3 && object.m_Kind == MK_AREARECT) {
        DPOINT c0 = {}, c1 = {};
        if (const auto* rect = dynamic_cast<const CAreaRect*>(&object))
            rect->OppositeCorners(c0, c1);
        // c1 comes before c0, so c1 is joined to p1 and c0 to p0; the other order would change
        // which corners the sides connect.
        const QPoint outline[] = {p0, p1, draw.Screen(c1), draw.Screen(c0), p0};
        draw.Polyline(outline, 5);
        draw.Cross(p2);
    } else if (n == 3) {
        // The diagonals of a parallelogram halve each other, so the corner opposite p1 is p0 + p2
        // - p1: (0,0), (40,0) and (50,30) give (10,30).
        const QPoint fourth = p0 + p2 - p1;
        const QPoint outline[] = {p0, p1, p2, fourth, p0};
        draw.Polyline(outline, 5);
    } else {
        // Leaves before the label, so a value is drawn only beside a shape.
        return;
    }
    draw.Text(draw.Point(3), draw.Value(0, 0, MeasureText(3148)));
}

// The angle label: the value in degrees, numbered "%d: %s" when shown.
void AngleLabel(CObjectPainter& draw, const CMeasureBase& object, const MEASUREVIEW& view, QPoint at)
{
    // The row number is passed as 0 because the prefix is put in front below, and only for a
    // number above 0.
    std::u16string text = object.LabelString(object.Result(0), 0, 0, MeasureText(3147));
    const int32_t number = object.m_Rows.At(0);
    if (view.showNumbers && number > 0)
        text = QString::number(number).toStdU16String() + u": " + text;
    draw.Text(at, text);
}

// count must be at least 1, as it divides the sums; the callers pass 4, or n when it is above 2.
QPoint MeanOf(CObjectPainter& draw, int32_t count)
{
    // ScreenInt lets a coordinate reach 10^8, so 22 such points would already overflow a 32-bit
    // sum.
    int64_t x = 0, y = 0;
    for (int32_t i = 0; i < count; ++i) {
        x += draw.Point(i).x();
        y += draw.Point(i).y();
    }
    return {int(x / count), int(y / count)};
}

// Kinds 9 and 10.
void DrawAngle(CObjectPainter& draw, const CMeasureBase& object, const MEASUREVIEW& view, int32_t n)
{
    const bool selected = draw.Selected(0);
    draw.Select(selected, selected);
    if (object.m_Kind == MK_ANGLETRIGONE) {
        for (int32_t i = 1; i < n; ++i)
            draw.Line(draw.Point(i - 1), draw.Point(i));
        // An angle needs both arms, so the label waits for the third point.
        if (n > 2)
            AngleLabel(draw, object, view, MeanOf(draw, n));
        return;
    }
    if (n > 1)
        draw.Line(draw.Point(0), draw.Point(1));
    if (n > 3) {
        draw.Line(draw.Point(2), draw.Point(3));
        CrossEach(draw, 4, 7);
        // Only the four line ends count for the label's place; the crossed points 4 to 6 do not
        // shift it.
        AngleLabel(draw, object, view, MeanOf(draw, 4));
    }
}

// Kind 11: a vertical and a horizontal line through P0 across the picture.
void DrawCrossLine(CObjectPainter& draw, const CMeasureBase& object, const MEASUREVIEW& view)
{
    const QPoint c = draw.Point(0);
    // The ends are screen pixels taken from the picture, so scroll and zoom move the lines without
    // changing their reach.
    draw.Line({c.x(), 0}, {c.x(), int(view.client.bottom)});
    draw.Line({0, c.y()}, {int(view.client.right), c.y()});
    if (!view.crossPosFlg)
        return;
    char text[96];
    // The position is given in image pixels, before scroll and zoom. snprintf cuts a text longer
    // than the buffer short instead of writing past it.
    std::snprintf(text, sizeof text, "(%.1f , %.1f)", object.Point(0).x, object.Point(0).y);
    draw.TextBeside(c, QString::fromLatin1(text));
}

// Kind 12: the bar, its end ticks and a tick every 20 image pixels, each
// 5 (every fifth 10) pixels to the bar's left on the screen. Only ticks
// that can reach the picture are drawn.
void DrawScaleBar(CObjectPainter& draw, const CMeasureBase& object, const MEASUREVIEW& view)
{
    const DPOINT p0 = object.Point(0), p1 = object.Point(1);
    const double length = PointDistance(p0, p1);
    // Turns a distance along the bar and one to its side, both in image pixels, into a screen
    // point. (ux, uy) is the bar's unit direction and (uy, -ux) points to the side: for a bar from
    // (0,0) to (0,100), at(40, 10) starts from (10,40). On a bar of length 0 the direction is zero
    // and every call gives p0.
    auto at = [&](double along, double side) {
        const double ux = length > 0 ? (p1.x - p0.x) / length : 0.0;
        const double uy = length > 0 ? (p1.y - p0.y) / length : 0.0;
        return draw.Screen({p0.x + ux * along + uy * side, p0.y + uy * along - ux * side});
    };
    draw.Line(at(0, 0), at(length, 0));
    draw.Line(at(0, 0), at(0, 10));
    draw.Line(at(length, 0), at(length, 10));
    // The cap stays below the largest int64_t, so the cast holds even for an infinite length. A
    // length of 100 gives 5 ticks.
    const int64_t count = int64_t(std::min(length / 20.0, 4e18));
    // A zoom of 0 would divide by zero in the box below.
    const double zx = view.zx > 0 ? view.zx : 1.0, zy = view.zy > 0 ? view.zy : 1.0;
    // The picture turned back into image pixels, widened by 10 because a tick reaches that far
    // from the bar and can show while its foot lies outside. With ox -20, zx 2 and a right edge of
    // 400, x runs from 10 to 230.
    const DPOINT low = {-view.ox - 10.0, -view.oy - 10.0};
    const DPOINT high = {-view.ox + view.client.right / zx + 10.0, -view.oy + view.client.bottom / zy + 10.0};
    double from = 0.0, to = 0.0;
    if (count < 1 || !ClipSegment(p0, p1, low, high, from, to))
        return;
    // Rounded inwards to whole ticks: a visible part from 95 to 250 gives ticks 5 to 12. Tick 0 is
    // left out because the end tick already stands there, and count keeps the last one on the bar.
    const int64_t first = std::max<int64_t>(1, int64_t(std::ceil(from / 20.0)));
    const int64_t last = std::min<int64_t>(count, int64_t(std::floor(to / 20.0)));
    for (int64_t k = first; k <= last; ++k)
        draw.Line(at(20.0 * double(k), 0), at(20.0 * double(k), k % 5 == 0 ? 10 : 5));
}

// Kind 13: the text, line breaks kept, from P0.
void DrawTextObject(CObjectPainter& draw, const CMeasureBase& object)
{
    // The kind code alone does not prove the class, so an object of another class draws nothing
    // instead of being read as a text.
    const auto* text = dynamic_cast<const CDrawText*>(&object);
    if (!text)
        return;
    // Reads at most 1023 units, whether or not a terminating zero is found.
    int length = 0;
    while (length < 1023 && text->m_Text[length] != 0)
        ++length;
    draw.Text(draw.Point(0), QString::fromUtf16(text->m_Text, length));
}

bool CanDraw(QPainter* painter, const CMeasureBase& object)
{
    return painter && painter->isActive() && object.m_PointCount >= 1;
}

}  // namespace

QPoint LabelBesidePoint(QPoint p, QSize size, const RECT& picture)
{
    QPoint at(p.x() + kLabelGap, p.y() + kLabelGap);
    // right and bottom lie just outside the picture, so a point exactly on them counts as outside.
    if (p.x() < picture.left || p.x() >= picture.right || p.y() < picture.top || p.y() >= picture.bottom)
        return at;
    // One axis at a time: turned to the other side of p, then kept within
    // the picture.
    const auto place = [](int from, int gapAfter, int extent, int low, int high) {
        // In a picture from 0 to 400, a label 60 wide starts at 105 for a point at 100. For a
        // point at 380 it would end at 445, so it turns to 380 - 5 - 60 = 315.
        int start = gapAfter;
        if (start + extent > high)
            start = from - kLabelGap - extent;
        // The lower bound is applied last, so a label that cannot fit shows its beginning rather
        // than its end: 80 wide at point 50 in a picture of 100, it turns to -35 and is moved to
        // 0.
        return std::max(low, std::min(start, high - extent));
    };
    at.setX(place(p.x(), at.x(), size.width(), picture.left, picture.right));
    at.setY(place(p.y(), at.y(), size.height(), picture.top, picture.bottom));
    return at;
}

QSize LabelSize(const QPainter& painter, const QString& text)
{
    // Same box and alignment as CObjectPainter::Text uses, so the measured size matches the drawn
    // label, line breaks included.
    return painter.fontMetrics().boundingRect(QRect(0, 0, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignTop, text).size();
}

int32_t ScreenInt(double value)
{
    // The negated comparison also catches NaN, which compares false with everything. Converting
    // NaN or a value beyond int32_t would be undefined.
    if (!(value > -1e8))
        return -100000000;
    return value < 1e8 ? int32_t(value) : 100000000;
}

int32_t DrawnPenWidth(int32_t width)
{
    // The lower bound matters to Qt as well: a pen of width 0 would be cosmetic at every ratio.
    return std::clamp(width, 1, kMaxPenWidth);
}

QPen OverlayPen(COLORREF color, int32_t width, const MEASUREVIEW& view, Qt::PenStyle style)
{
    QPen pen(ColorFromColorRef(color), DrawnPenWidth(width), style, Qt::FlatCap, Qt::MiterJoin);
    // A cosmetic pen ignores the painter's scale; without it a line of width 1 would cover 2
    // device pixels at ratio 2.
    if (view.ratio != 1.0)
        pen.setCosmetic(true);
    return pen;
}

DPOINT LabelPosition(const CMeasureBase& object, int32_t i, DPOINT otherwise)
{
    return object.m_PointInts.At(i) == 1 ? object.m_Points2.At(i) : otherwise;
}

int32_t DrawnPointCount(const CMeasureBase& object)
{
    // An object that reports 5 used points but holds 3 draws 3, so loops up to this count stay
    // within the array.
    return std::clamp(object.UsedPointCount(), 0, object.m_Points.Count());
}

bool ClipSegment(DPOINT a, DPOINT b, DPOINT low, DPOINT high, double& from, double& to)
{
    const double length = PointDistance(a, b);
    // t runs from 0 at a to 1 at b. Each axis narrows [t0, t1] to the stretch between its two box
    // edges; what both leave lies in the box. From (0,0) to (100,0) with x limits 20 and 60 and y
    // limits -10 and 10, t runs from 0.2 to 0.6, giving 20 to 60.
    double t0 = 0.0, t1 = 1.0;
    const double d[2] = {b.x - a.x, b.y - a.y};
    const double start[2] = {a.x, a.y}, lo[2] = {low.x, low.y}, hi[2] = {high.x, high.y};
    for (int axis = 0; axis < 2; ++axis) {
        // Along this axis the segment does not move, so it is inside the limits as a whole or not
        // at all, and the division below would be by zero.
        if (d[axis] == 0.0) {
            if (start[axis] < lo[axis] || start[axis] > hi[axis])
                return false;
            continue;
        }
        double e0 = (lo[axis] - start[axis]) / d[axis], e1 = (hi[axis] - start[axis]) / d[axis];
        // A segment running towards smaller coordinates meets the high edge first.
        if (e0 > e1)
            std::swap(e0, e1);
        t0 = std::max(t0, e0);
        t1 = std::min(t1, e1);
    }
    // Equal bounds mean a touch in a single point, which counts as a hit. from and to are written
    // only on a hit.
    if (!(t0 <= t1))
        return false;
    from = t0 * length;
    to = t1 * length;
    return true;
}

int32_t DrawCircle(QPainter* painter, const CMeasureBase& object, const MEASUREVIEW& view)
{
    if (!CanDraw(painter, object))
        return 0;
    CObjectPainter draw(*painter, object, view);
    const int32_t n = DrawnPointCount(object);
    if (object.m_Id != 0) {
        // Any selected row inverts the one shared outline, while CircleLabels inverts only the
        // label of that row.
        draw.SelectPen(draw.Selected(0) || draw.Selected(1) || draw.Selected(2) || draw.Selected(3));
        const QPoint centre = StoredCircle(draw, object, view, 3, 4);
        draw.SelectPen(false);
        CircleLabels(draw, centre, true);
        return 1;
    }
    QPoint centre;
    // While being created, one or two points show as crosses. Three points on one line make no
    // circle and draw nothing, yet the result is still 1.
    if (n < 3)
        CrossEach(draw, 0, n);
    else if (CircleThrough(draw, object.Point(0), object.Point(1), object.Point(2), centre))
        CircleLabels(draw, centre, false);
    return 1;
}

int32_t DrawTwoCircle(QPainter* painter, const CMeasureBase& object, const MEASUREVIEW& view)
{
    if (!CanDraw(painter, object))
        return 0;
    CObjectPainter draw(*painter, object, view);
    const int32_t n = DrawnPointCount(object);
    // Rows 0 and 1 belong to the circles and row 2 to the line between their centres. Selection
    // counts only once the object has an id.
    auto label = [&](int32_t row, QPoint at) {
        draw.SelectText(object.m_Id != 0 && draw.Selected(row));
        draw.Text(Offset(at, 5, 5), draw.Value(row, row, u"m"));
    };
    if (object.m_Id != 0) {
        draw.SelectPen(draw.Selected(0));
        // A finished object keeps each circle as a centre and radius pair, at points 6 and 7 and
        // points 8 and 9; points 0 to 5 are used only during creation.
        const QPoint first = StoredCircle(draw, object, view, 6, 7);
        draw.SelectPen(draw.Selected(1));
        const QPoint second = StoredCircle(draw, object, view, 8, 9);
        draw.SelectPen(draw.Selected(2));
        draw.Line(first, second);
        draw.SelectPen(false);
        label(0, first);
        label(1, second);
        label(2, draw.Screen(MidPoint(object.Point(6), object.Point(8))));
        return 1;
    }
    QPoint first, second;
    if (n < 3) {
        CrossEach(draw, 0, n);
        return 1;
    }
    if (!CircleThrough(draw, object.Point(0), object.Point(1), object.Point(2), first))
        return 1;
    label(0, first);
    // The first circle stays visible while the points of the second are being set, which show as
    // crosses from point 3 on.
    if (n < 6) {
        CrossEach(draw, 3, n);
    } else if (CircleThrough(draw, object.Point(3), object.Point(4), object.Point(5), second)) {
        draw.Line(first, second);
        label(1, second);
        label(2, (first + second) / 2);
    }
    return 1;
}

int32_t DrawVertical(QPainter* painter, const CMeasureBase& object, const MEASUREVIEW& view)
{
    if (!CanDraw(painter, object))
        return 0;
    CObjectPainter draw(*painter, object, view);
    const int32_t n = DrawnPointCount(object);
    const DPOINT p0 = object.Point(0), p1 = object.Point(1);
    double slope = 0.0, intercept = 0.0, perpendicular = 0.0;
    LineEquation(p0, p1, slope, intercept, perpendicular);
    // LineEquation assigns these two constants unchanged, so comparing with == is exact; intercept
    // then holds the line's x or y. A sloped line starts at (0, intercept): slope -0.5 and
    // intercept 100 end at (200,0), slope 2 and intercept 100 at (1200,2500).
    if (slope == kSlopeVertical)
        draw.Line(draw.Screen({p0.x, 0}), draw.Screen({p0.x, kVerticalReach}));
    else if (slope == kSlopeHorizontal)
        draw.Line(draw.Screen({0, p0.y}), draw.Screen({kVerticalReach, p0.y}));
    else if (slope < 0)
        draw.Line(draw.Screen({0, intercept}), draw.Screen({-intercept / slope, 0}));
    else
        draw.Line(draw.Screen({0, intercept}), draw.Screen({(kVerticalReach - intercept) / slope, kVerticalReach}));
    // Points 0 and 1 define the base line; each later point i has its own perpendicular, selected
    // and labelled by row i.
    for (int32_t i = 2; i < n; ++i) {
        const bool selected = draw.Selected(i);
        draw.Select(selected, selected);
        DPOINT foot = {};
        // The foot is found on the endless line, so it may lie beyond the stretch drawn above.
        PerpendicularFoot(foot, object.Point(i), slope, intercept);
        draw.Line(draw.Point(i), draw.Screen(foot));
        const DPOINT at = LabelPosition(object, i, MidPoint(object.Point(i), foot));
        draw.Text(draw.Screen(at), draw.Value(i, i, u"m"));
        // Puts the normal colours back, which the two crosses after the loop rely on.
        draw.Select(false, false);
    }
    draw.Cross(draw.Point(0));
    draw.Cross(draw.Point(1));
    return 1;
}

int32_t DrawMeasureObject(QPainter* painter, const CMeasureBase* object, const MEASUREVIEW& view)
{
    if (!painter || !object)
        return 0;
    if (object->m_CameraIndex != view.cameraIndex && !view.linkMeasure)
        return 0;
    // These kinds leave early because their functions make their own checks and CObjectPainter.
    // Their result is dropped, so an object without points still gives 1 here.
    switch (object->m_Kind) {
    case MK_CIRCLE:
    case MK_AREACIRCLE:
        DrawCircle(painter, *object, view);
        return 1;
    case MK_TWOCIRCLE:
        DrawTwoCircle(painter, *object, view);
        return 1;
    case MK_VERTICAL:
        DrawVertical(painter, *object, view);
        return 1;
    default:
        break;
    }
    const int32_t n = DrawnPointCount(*object);
    // A cross line or a text needs only a stored point 0, even when UsedPointCount does not count
    // it.
    const bool anchored = object->m_Kind == MK_CROSSLINE || object->m_Kind == MK_TEXT;
    const bool drawable = anchored ? object->m_Points.Count() >= 1 : n >= 1;
    if (!painter->isActive() || object->m_Kind < 0 || object->m_Kind > MK_COUNTPOINTS || !drawable)
        return 1;
    CObjectPainter draw(*painter, *object, view);
    // A two-point object before its first click has only the point at the
    // cursor: a cross there, as circles show theirs.
    if ((object->m_Kind == MK_LINE || object->m_Kind == MK_SCALE) && n < 2) {
        CrossEach(draw, 0, n);
        return 1;
    }
    switch (object->m_Kind) {
    case MK_LINE:
        DrawDistance(draw);
        break;
    case MK_CONTLINE:
        DrawPolyline(draw, *object, n);
        break;
    case MK_AREALINE:
        DrawPolygon(draw, *object, n);
        break;
    case MK_AREARECT:
    case MK_AREARHOMBUS:
        DrawQuadrangle(draw, *object, n);
        break;
    case MK_ANGLETRIGONE:
    case MK_ANGLETWOLINE:
        DrawAngle(draw, *object, view, n);
        break;
    case MK_CROSSLINE:
        DrawCrossLine(draw, *object, view);
        break;
    case MK_SCALE:
        DrawScaleBar(draw, *object, view);
        break;
    case MK_TEXT:
        DrawTextObject(draw, *object);
        break;
    case MK_COUNTPOINTS:
        // One selection, that of row 0, holds for all the points.
        draw.SelectPen(draw.Selected(0));
        CrossEach(draw, 0, n);
        break;
    default:
        break;
    }
    return 1;
}

std::vector<QRect> DrawnBands(const CMeasureBase& object, const MEASUREVIEW& view, int32_t bandHeight)
{
    std::vector<QRect> bands;
    const int32_t width = view.client.right, height = view.client.bottom;
    if (width <= 0 || height <= 0 || bandHeight <= 0)
        return bands;
    // Only alpha is kept, so a black line on the empty image is found as surely as a bright one.
    QImage painted(width, height, QImage::Format_Alpha8);
    painted.fill(0);
    {
        // The inner block ends the painter before the image's rows are read.
        QPainter painter(&painted);
        DrawMeasureObject(&painter, &object, view);
    }
    // The last band may be shorter: a height of 100 in bands of 32 leaves 4 rows for the fourth.
    for (int32_t top = 0; top < height; top += bandHeight) {
        QRect band;
        for (int32_t y = top; y < std::min(top + bandHeight, height); ++y) {
            const uchar* row = painted.constScanLine(y);
            const uchar* end = row + width;
            const uchar* first = std::find_if(row, end, [](uchar a) { return a != 0; });
            if (first == end)
                continue;
            // Searches backwards from the row's end. base() is one past the last painted pixel,
            // hence the - 1 below: pixels 10 to 14 give 15 and so a right edge of 14, which QRect
            // includes.
            const auto last = std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(first),
                                           [](uchar a) { return a != 0; });
            band |= QRect(QPoint(int(first - row), y), QPoint(int(last.base() - row) - 1, y));
        }
        // Empty bands are left out, so an entry's index is not its band number; its top divided by
        // bandHeight is.
        if (!band.isNull())
            bands.push_back(band);
    }
    return bands;
}

/*
 * Draws the preview samples of the drawing settings in two steps. ReadPreviewSettings copies the
 * shared settings into a snapshot; DrawMeasurePreview then clears the image, wraps it in a
 * CPreviewCanvas and calls the drawer that a table holds for the tab. The canvas scales the
 * image's painter while it lives, so the drawers give their coordinates in window units whatever
 * the ratio. The drawers take settings from the snapshot alone and need no lock.
 */
#include "dialogs/MeasurePreview.h"

#include "imaging/DibImage.h"
#include "measure/LogFont.h"

#include <QBrush>
#include <QPainter>
#include <cstring>
#include <shared_mutex>

namespace {

// Room for any sample text.
constexpr int kTextBox = 4096;

PREVIEWSTYLE StyleOf(const CMeasureBase& style)
{
    return {style.m_PenColor, style.m_PenWidth, style.m_Font, style.m_TextColor};
}

// The preview image with its painter scaled from the preview area's window
// units (w x h) to the image's device pixels, as the picture's overlays
// are drawn; pens keep their width in device pixels there too.
class CPreviewCanvas {
public:
    // w and h are cut to whole window units: an image 540 pixels wide at ratio 1.5 gives w = 360.
    // The ratio must not be 0 here; DrawMeasurePreview checks it before it makes a canvas.
    CPreviewCanvas(CDibImage& image, double ratio)
        : m_Image(image), m_Ratio(ratio), w(int(image.m_Width / ratio)), h(int(image.m_Height / ratio))
    {
        // At ratio 1 the painter is neither saved nor scaled. The destructor makes the same test,
        // so save and restore stay paired.
        if (m_Ratio == 1.0)
            return;
        m_Image.m_hDC->save();
        m_Image.m_hDC->scale(ratio, ratio);
    }
    ~CPreviewCanvas()
    {
        if (m_Ratio != 1.0)
            m_Image.m_hDC->restore();
    }
    // A copy would restore the painter a second time in its destructor.
    CPreviewCanvas(const CPreviewCanvas&) = delete;
    CPreviewCanvas& operator=(const CPreviewCanvas&) = delete;

    CDibImage& Image() { return m_Image; }
    QPainter& Dc() { return *m_Image.m_hDC; }
    void Pen(int style, int width, COLORREF colour)
    {
        m_Image.SetPen(style, width, colour);
        if (m_Ratio == 1.0)
            return;
        // A cosmetic pen ignores the painter's scale, so a width of 2 stays 2 device pixels at any
        // ratio. SetPen has just replaced the pen, so the flag is set anew after each call.
        QPen pen = Dc().pen();
        pen.setCosmetic(true);
        Dc().setPen(pen);
    }
    void SolidPen(int width, COLORREF colour) { Pen(PS_SOLID, width, colour); }

private:
    CDibImage& m_Image;
    double m_Ratio;

public:
    const int w, h;  // the preview area, window units
};

// Text with its top-left corner at (x, y) on a transparent background,
// turned by the font's escapement, in the font the picture's labels take
// (a positive height is the cell's, as there).
void Text(CPreviewCanvas& canvas, int x, int y, const LOGFONTW& font, COLORREF colour, const QString& text)
{
    // The save and restore keep the caller's pen, font and transform. Moving the origin before
    // rotating makes (x, y) the pivot; in the other order the offset itself would be turned.
    QPainter& dc = canvas.Dc();
    dc.save();
    dc.setFont(FontFromLogFont(font, 1.0));
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setPen(ColorFromColorRef(colour));
    dc.translate(x, y);
    dc.rotate(TextAngle(font));
    dc.drawText(QRect(0, 0, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignTop, text);
    dc.restore();
}

void DrawResult(CPreviewCanvas& canvas, const PREVIEWSETTINGS& s)
{
    canvas.SolidPen(s.Measure.PenWidth, s.Measure.PenColor);
    canvas.Dc().drawLine(10, 100, 130, 30);
    Text(canvas, 40, 90, s.Measure.Font, s.Measure.TextColor,
         s.ShowNumbers ? QStringLiteral("1: 1234.56789mm") : QStringLiteral("1234.56789mm"));
}

// The lines cross a third of the way in, not at the centre. In a 360 x 220 area they lie at x =
// 120 and y = 73, and the position label starts at (122, 75).
void DrawCrossLine(CPreviewCanvas& canvas, const PREVIEWSETTINGS& s)
{
    const int w = canvas.w, h = canvas.h;
    canvas.SolidPen(s.CrossLine.PenWidth, s.CrossLine.PenColor);
    canvas.Dc().drawLine(0, h / 3, w, h / 3);
    canvas.Dc().drawLine(w / 3, 0, w / 3, h);
    if (s.CrossPosFlg)
        Text(canvas, w / 3 + 2, h / 3 + 2, s.CrossLine.Font, s.CrossLine.TextColor, QStringLiteral("(120.0 , 80.0)"));
}

void DrawGrid(CPreviewCanvas& canvas, const PREVIEWSETTINGS& s)
{
    const int w = canvas.w, h = canvas.h;
    canvas.SolidPen(s.Grid.Width, COLORREF(s.Grid.Color));
    // Lines on the area's left and top edges are left out. With w = 360 and h = 220 they fall at x
    // = 60 to 300 in steps of 60 and at y = 55, 110 and 165.
    for (int k = 1; k <= 5; ++k)
        canvas.Dc().drawLine(k * (w / 6), 0, k * (w / 6), h);
    for (int k = 1; k <= 3; ++k)
        canvas.Dc().drawLine(0, k * (h / 4), w, k * (h / 4));
}

void DrawScaleBar(CPreviewCanvas& canvas, const PREVIEWSETTINGS& s)
{
    if (!s.HasScale)
        return;
    QPainter& dc = canvas.Dc();
    canvas.SolidPen(s.Scale.Width, s.Scale.Color);
    dc.drawLine(90, 145, 90, 155);
    // The two arms are 100 units long and share the corner (190, 150); the short lines before and
    // after the polyline are the ticks at their free ends.
    const QPoint bar[] = {{90, 150}, {190, 150}, {190, 50}};
    dc.drawPolyline(bar, 3);
    dc.drawLine(185, 50, 195, 50);
    // The snapshot is const, so the font is copied before its escapement is changed. Escapement
    // counts tenths of a degree: 900 stands the second label upright along the vertical arm,
    // whatever angle the setting holds.
    LOGFONTW font = s.Scale.Font;
    Text(canvas, 110, 155, font, s.Scale.TextColor, QStringLiteral("10.00mm"));
    font.lfEscapement = 900;
    Text(canvas, 195, 130, font, s.Scale.TextColor, QStringLiteral("10.00mm"));
}

void DrawCircles(CPreviewCanvas& canvas, const PREVIEWSETTINGS& s)
{
    const int w = canvas.w, h = canvas.h;
    const TARGETOPTIONS& t = s.Target;
    canvas.Pen(t.LinePenStyle, t.LineWidth, COLORREF(t.LineColor));
    canvas.Dc().drawLine(0, h / 2, w, h / 2);
    canvas.Dc().drawLine(w / 2, 0, w / 2, h);
    canvas.Pen(t.CirclePenStyle, t.CircleWidth, COLORREF(t.CircleColor));
    // Without an empty brush the circles would be filled, and each larger one would cover those
    // drawn before it as well as the cross lines.
    canvas.Image().SetBrush(QBrush(Qt::NoBrush));
    for (int r = 20; r <= 80; r += 20)
        canvas.Dc().drawEllipse(QPoint(w / 2, h / 2), r, r);
    if (t.ShowText)
        Text(canvas, w / 2 + 2, h / 2 + 2, t.Font, COLORREF(t.TextColor), QStringLiteral("(120.0 , 80.0)"));
}

void DrawCountMarks(CPreviewCanvas& canvas, const PREVIEWSETTINGS& s)
{
    canvas.SolidPen(1, s.CounterColor);
    // Each mark is a small cross reaching 2 units from its point: the mark at (310, 110) runs from
    // x = 308 to 312 and from y = 108 to 112.
    for (const POINT& p : kPreviewMarks) {
        canvas.Dc().drawLine(p.x + 2, p.y, p.x - 2, p.y);
        canvas.Dc().drawLine(p.x, p.y + 2, p.x, p.y - 2);
    }
}

}  // namespace

PREVIEWSETTINGS ReadPreviewSettings(const SCALEPARAM* scale)
{
    PREVIEWSETTINGS s;
    // The lock is shared, so other readers can go on meanwhile. It is held until the snapshot is
    // complete and is released on return, before any drawing.
    std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
    s.Measure = StyleOf(theApp.m_MeasureStyle);
    s.ShowNumbers = theApp.m_Measure.ShowFlg;
    s.CrossLine = StyleOf(theApp.m_CrossLineStyle);
    s.CrossPosFlg = theApp.m_CrossPosFlg;
    s.Grid = theApp.m_Grid;
    // With a null scale the bar keeps its zero defaults, and HasScale makes DrawScaleBar leave the
    // image black.
    s.HasScale = scale != nullptr;
    if (scale)
        s.Scale = scale->Scale;
    s.Target = theApp.m_Target;
    s.CounterColor = theApp.m_CounterStyle.m_PenColor;
    return s;
}

bool DrawMeasurePreview(CDibImage& image, int32_t tab, const PREVIEWSETTINGS& settings, double ratio)
{
    // Written as a negation, the ratio test also turns away NaN, for which every comparison is
    // false.
    if (!image.m_hDC || image.m_BitCount != 24 || !(ratio > 0.0))
        return false;
    std::memset(image.m_pBits, 0, image.ImageSize());
    using DRAWSAMPLE = void (*)(CPreviewCanvas&, const PREVIEWSETTINGS&);
    // Indexed by tab, so the order must follow MEASURESETTAB. An index outside the table, such as
    // the -1 of a tab widget without a current page, leaves a black image and still returns true.
    static const DRAWSAMPLE samples[TAB_COUNT] = {DrawResult, DrawCrossLine, DrawGrid,
                                                  DrawScaleBar, DrawCircles, DrawCountMarks};
    if (tab >= 0 && tab < TAB_COUNT) {
        CPreviewCanvas canvas(image, ratio);
        samples[tab](canvas, settings);
    }
    return true;
}

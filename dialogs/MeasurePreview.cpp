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

// Text with its top-left corner at (x, y) on a transparent background,
// turned by the font's escapement.
void Text(CDibImage& image, int x, int y, const LOGFONTW& font, COLORREF colour, const QString& text)
{
    QPainter* dc = image.m_hDC;
    image.SetFont(font);
    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);
    dc->setPen(ColorFromColorRef(colour));
    dc->translate(x, y);
    dc->rotate(TextAngle(font));
    dc->drawText(QRect(0, 0, kTextBox, kTextBox), Qt::AlignLeft | Qt::AlignTop, text);
    dc->restore();
}

void DrawResult(CDibImage& image, const PREVIEWSETTINGS& s)
{
    image.SetSolidPen(s.Measure.PenWidth, s.Measure.PenColor);
    image.m_hDC->drawLine(10, 100, 130, 30);
    Text(image, 40, 90, s.Measure.Font, s.Measure.TextColor,
         s.ShowNumbers ? QStringLiteral("1: 1234.56789mm") : QStringLiteral("1234.56789mm"));
}

void DrawCrossLine(CDibImage& image, const PREVIEWSETTINGS& s)
{
    const int w = image.m_Width, h = image.m_Height;
    image.SetSolidPen(s.CrossLine.PenWidth, s.CrossLine.PenColor);
    image.m_hDC->drawLine(0, h / 3, w, h / 3);
    image.m_hDC->drawLine(w / 3, 0, w / 3, h);
    if (s.CrossPosFlg)
        Text(image, w / 3 + 2, h / 3 + 2, s.CrossLine.Font, s.CrossLine.TextColor, QStringLiteral("(120.0 , 80.0)"));
}

void DrawGrid(CDibImage& image, const PREVIEWSETTINGS& s)
{
    const int w = image.m_Width, h = image.m_Height;
    image.SetSolidPen(s.Grid.Width, COLORREF(s.Grid.Color));
    for (int k = 1; k <= 5; ++k)
        image.m_hDC->drawLine(k * (w / 6), 0, k * (w / 6), h);
    for (int k = 1; k <= 3; ++k)
        image.m_hDC->drawLine(0, k * (h / 4), w, k * (h / 4));
}

void DrawScaleBar(CDibImage& image, const PREVIEWSETTINGS& s)
{
    if (!s.HasScale)
        return;
    QPainter* dc = image.m_hDC;
    image.SetSolidPen(s.Scale.Width, s.Scale.Color);
    dc->drawLine(90, 145, 90, 155);
    const QPoint bar[] = {{90, 150}, {190, 150}, {190, 50}};
    dc->drawPolyline(bar, 3);
    dc->drawLine(185, 50, 195, 50);
    LOGFONTW font = s.Scale.Font;
    Text(image, 110, 155, font, s.Scale.TextColor, QStringLiteral("10.00mm"));
    font.lfEscapement = 900;
    Text(image, 195, 130, font, s.Scale.TextColor, QStringLiteral("10.00mm"));
}

void DrawCircles(CDibImage& image, const PREVIEWSETTINGS& s)
{
    const int w = image.m_Width, h = image.m_Height;
    const TARGETOPTIONS& t = s.Target;
    image.SetPen(t.LinePenStyle, t.LineWidth, COLORREF(t.LineColor));
    image.m_hDC->drawLine(0, h / 2, w, h / 2);
    image.m_hDC->drawLine(w / 2, 0, w / 2, h);
    image.SetPen(t.CirclePenStyle, t.CircleWidth, COLORREF(t.CircleColor));
    image.SetBrush(QBrush(Qt::NoBrush));
    for (int r = 20; r <= 80; r += 20)
        image.m_hDC->drawEllipse(QPoint(w / 2, h / 2), r, r);
    if (t.ShowText)
        Text(image, w / 2 + 2, h / 2 + 2, t.Font, COLORREF(t.TextColor), QStringLiteral("(120.0 , 80.0)"));
}

void DrawCountMarks(CDibImage& image, const PREVIEWSETTINGS& s)
{
    image.SetSolidPen(1, s.CounterColor);
    for (const POINT& p : kPreviewMarks) {
        image.m_hDC->drawLine(p.x + 2, p.y, p.x - 2, p.y);
        image.m_hDC->drawLine(p.x, p.y + 2, p.x, p.y - 2);
    }
}

}  // namespace

PREVIEWSETTINGS ReadPreviewSettings(const SCALEPARAM* scale)
{
    PREVIEWSETTINGS s;
    std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
    s.Measure = StyleOf(theApp.m_MeasureStyle);
    s.ShowNumbers = theApp.m_Measure.ShowFlg;
    s.CrossLine = StyleOf(theApp.m_CrossLineStyle);
    s.CrossPosFlg = theApp.m_CrossPosFlg;
    s.Grid = theApp.m_Grid;
    s.HasScale = scale != nullptr;
    if (scale)
        s.Scale = scale->Scale;
    s.Target = theApp.m_Target;
    s.CounterColor = theApp.m_CounterStyle.m_PenColor;
    return s;
}

bool DrawMeasurePreview(CDibImage& image, int32_t tab, const PREVIEWSETTINGS& settings)
{
    if (!image.m_hDC || image.m_BitCount != 24)
        return false;
    std::memset(image.m_pBits, 0, image.ImageSize());
    using DRAWSAMPLE = void (*)(CDibImage&, const PREVIEWSETTINGS&);
    static const DRAWSAMPLE samples[TAB_COUNT] = {DrawResult, DrawCrossLine, DrawGrid,
                                                  DrawScaleBar, DrawCircles, DrawCountMarks};
    if (tab >= 0 && tab < TAB_COUNT)
        samples[tab](image, settings);
    return true;
}

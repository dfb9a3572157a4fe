// The drawing side of CDibImage: a QImage view of the pixel block and a
// painter on it whose transform turns the picture upright, so that drawing at
// picture row 0 writes the last memory row.
#include "imaging/DibImage.h"

#include "imaging/BandPool.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The surface a drawable layout paints on; Format_Invalid for memory-only
// layouts. 16-bit bitmaps are 5-5-5 RGB to the drawing functions.
QImage::Format PaintFormat(int bitCount)
{
    switch (bitCount) {
    case 8: return QImage::Format_Grayscale8;
    case 16: return QImage::Format_RGB555;
    case 24: return QImage::Format_BGR888;
    case 32: return QImage::Format_RGB32;
    default: return QImage::Format_Invalid;
    }
}

QColor ToColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

Qt::PenStyle ToPenStyle(int style)
{
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_DASHDOTDOT: return Qt::DashDotDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QFont ToFont(const LOGFONTW& font)
{
    QFont result;
    const QString face = QString::fromUtf16(font.lfFaceName, qsizetype(std::find(font.lfFaceName,
                                                                                  font.lfFaceName + 32, u'\0')
                                                                        - font.lfFaceName));
    // Faces that are not installed (the Windows UI fonts) fall back to a
    // Japanese sans-serif face.
    QStringList families;
    if (!face.isEmpty())
        families << face;
    families << QStringLiteral("Noto Sans CJK JP") << QStringLiteral("sans-serif");
    result.setFamilies(families);
    // Negative heights give the character height, positive ones the cell
    // height; both are pixels here.
    if (font.lfHeight != 0)
        result.setPixelSize(std::max(1, std::abs(font.lfHeight)));
    if (font.lfWeight > 0)
        result.setWeight(QFont::Weight(std::clamp(int(font.lfWeight), 1, 1000)));
    result.setItalic(font.lfItalic != 0);
    result.setUnderline(font.lfUnderline != 0);
    result.setStrikeOut(font.lfStrikeOut != 0);
    if (font.lfQuality == 3)  // non-antialiased quality
        result.setStyleStrategy(QFont::NoAntialias);
    return result;
}

// Replaces one slot of the painter's state: what the previous object
// displaced goes back, the previous object is deleted, the new one selected.
template <class T, class Get, class Set>
bool ReplaceSlot(QPainter* painter, T*& slot, T*& displaced, const T* next, Get get, Set set)
{
    if (slot) {
        if (displaced && painter)
            set(*displaced);
        delete displaced;
        displaced = nullptr;
        delete slot;
        slot = nullptr;
    }
    if (!painter || !next)
        return false;
    displaced = new T(get());
    slot = new T(*next);
    set(*slot);
    return true;
}

// Rows of a band at least when the upright picture is made in bands.
constexpr int32_t kUprightBandRows = 32;

// Memory rectangle of a picture rectangle of an image of this height.
QRect MemoryRect(const RECT& r, int height)
{
    return QRect(r.left, height - r.bottom, r.right - r.left, r.bottom - r.top);
}

}  // namespace

bool CDibImage::MakePainter()
{
    const QImage::Format format = PaintFormat(m_BitCount);
    if (format == QImage::Format_Invalid)
        return true;  // memory-only layout
    m_hBitmap = new QImage(m_pBits, m_Width, m_Height, m_Stride, format);
    m_hDC = new QPainter;
    if (m_hBitmap->isNull() || !m_hDC->begin(m_hBitmap))
        return false;
    // Picture row y is memory row height - 1 - y. The quarter pixel keeps
    // integer coordinates off pixel edges and centres, so that areas, rect
    // outlines, axis-parallel lines and text cover the same pixels as on a
    // top-down surface; slanted lines and curves may differ by a pixel where
    // the rasteriser breaks a tie the other way.
    m_hDC->setTransform(QTransform(1, 0, 0, -1, 0, m_Height - 0.25));
    return true;
}

void CDibImage::ReleasePainter()
{
    if (m_hDC && m_hDC->isActive())
        m_hDC->end();
    delete m_hDC;
    m_hDC = nullptr;
    delete m_hBitmap;
    m_hBitmap = nullptr;
}

void CDibImage::ReleaseSlots()
{
    ReplaceSlot<QBrush>(m_hDC, m_hBrush, m_hOldBrush, nullptr, [] { return QBrush(); },
                        [this](const QBrush& b) { m_hDC->setBrush(b); });
    ReplaceSlot<QFont>(m_hDC, m_hFont, m_hOldFont, nullptr, [] { return QFont(); },
                       [this](const QFont& f) { m_hDC->setFont(f); });
    ReplaceSlot<QPen>(m_hDC, m_hPen, m_hOldPen, nullptr, [] { return QPen(); },
                      [this](const QPen& p) { m_hDC->setPen(p); });
}

bool CDibImage::SetFont(const LOGFONTW& font)
{
    const QFont next = ToFont(font);
    return ReplaceSlot<QFont>(m_hDC, m_hFont, m_hOldFont, &next, [this] { return m_hDC->font(); },
                              [this](const QFont& f) { m_hDC->setFont(f); });
}

bool CDibImage::SetPen(int style, int width, COLORREF colour)
{
    QPen next(ToColor(colour), std::max(0, width), ToPenStyle(style), Qt::RoundCap, Qt::RoundJoin);
    return ReplaceSlot<QPen>(m_hDC, m_hPen, m_hOldPen, &next, [this] { return m_hDC->pen(); },
                             [this](const QPen& p) { m_hDC->setPen(p); });
}

bool CDibImage::SetSolidPen(int width, COLORREF colour)
{
    return SetPen(PS_SOLID, width, colour);
}

bool CDibImage::SetBrush(const QBrush& brush)
{
    return ReplaceSlot<QBrush>(m_hDC, m_hBrush, m_hOldBrush, &brush, [this] { return m_hDC->brush(); },
                               [this](const QBrush& b) { m_hDC->setBrush(b); });
}

QImage CDibImage::MemoryView() const
{
    if (!m_pBits)
        return QImage();
    if (m_BitCount == 8) {
        QImage view(static_cast<const uchar*>(m_pBits), m_Width, m_Height, m_Stride, QImage::Format_Indexed8);
        QList<QRgb> table(256);
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(m_ColorTable[i].rgbRed, m_ColorTable[i].rgbGreen, m_ColorTable[i].rgbBlue);
        view.setColorTable(table);
        return view;
    }
    const QImage::Format format = PaintFormat(m_BitCount);
    if (format == QImage::Format_Invalid)
        return QImage();
    return QImage(static_cast<const uchar*>(m_pBits), m_Width, m_Height, m_Stride, format);
}

void CDibImage::UprightRgb32(QImage& picture, CBandPool* pool) const
{
    if (!m_pBits || (m_BitCount != 8 && PaintFormat(m_BitCount) == QImage::Format_Invalid)) {
        picture = QImage();
        return;
    }
    if (m_BitCount == 16) {
        // 5-5-5 pixels, rare on screen, go through Qt's own conversion.
        picture = MemoryView().mirrored().convertToFormat(QImage::Format_RGB32);
        return;
    }
    if (picture.width() != m_Width || picture.height() != m_Height || picture.format() != QImage::Format_RGB32)
        picture = QImage(m_Width, m_Height, QImage::Format_RGB32);
    if (picture.isNull())
        return;
    const int32_t step = BytesPerPixel();
    QRgb table[256];
    if (step == 1)
        for (int i = 0; i < 256; ++i)
            table[i] = qRgb(m_ColorTable[i].rgbRed, m_ColorTable[i].rgbGreen, m_ColorTable[i].rgbBlue);
    // scanLine would detach a shared picture: its rows are reached through
    // the one pointer taken here.
    uchar* rows = picture.bits();
    const qsizetype rowBytes = picture.bytesPerLine();
    RunBands(pool, m_Height, kUprightBandRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y) {
            const uint8_t* source = PictureRow(y);
            QRgb* target = reinterpret_cast<QRgb*>(rows + y * rowBytes);
            if (step == 1)
                for (int32_t x = 0; x < m_Width; ++x)
                    target[x] = table[source[x]];
            else
                for (int32_t x = 0; x < m_Width; ++x, source += step)
                    target[x] = qRgb(source[2], source[1], source[0]);
        }
    });
}

int CDibImage::Fill(const RECT* rect, COLORREF colour)
{
    if (!m_hDC)
        return 0;
    const RECT r = rect ? *rect : RECT{0, 0, m_Width, m_Height};
    m_hDC->fillRect(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top), ToColor(colour));
    return 1;
}

// Copies the picture rectangle area of source to (x, y) of this image: bytes
// as they are between equal layouts, converted otherwise.
static int CopyArea(CDibImage& dst, const CDibImage* source, RECT area, int x, int y)
{
    if (!dst.m_hDC || !source || !source->m_pBits)
        return 0;
    if (source->m_BitCount != dst.m_BitCount) {
        const QImage view = source->MemoryView();
        if (view.isNull())
            return 0;
        const QRect from = MemoryRect(area, source->m_Height);
        const QRect to(x, dst.m_Height - y - from.height(), from.width(), from.height());
        dst.m_hDC->save();
        dst.m_hDC->resetTransform();
        dst.m_hDC->setCompositionMode(QPainter::CompositionMode_Source);
        dst.m_hDC->drawImage(to, view, from);
        dst.m_hDC->restore();
        return 1;
    }
    if (!dst.ClipRects(source, &area, &x, &y))
        return 1;  // nothing overlaps; the transfer itself is fine
    const size_t bpp = size_t(dst.BytesPerPixel());
    const size_t bytes = size_t(area.right - area.left) * bpp;
    for (int32_t i = 0; i < area.bottom - area.top; ++i)
        std::memmove(dst.Row(y + i) + size_t(x) * bpp, source->Row(area.top + i) + size_t(area.left) * bpp, bytes);
    return 1;
}

int CDibImage::Blt(const CDibImage* source, const RECT* srcRect, int x, int y)
{
    if (!source || !source->m_hDC)
        return 0;
    const RECT area = srcRect ? *srcRect : RECT{0, 0, source->m_Width, source->m_Height};
    return CopyArea(*this, source, area, x, y);
}

int CDibImage::BltBits(const CDibImage* source, const RECT* srcRect, int x, int y)
{
    if (!source)
        return 0;
    const RECT r = srcRect ? *srcRect : RECT{0, 0, source->m_Width, source->m_Height};
    // The source origin counts rows from the bottom; as a picture rectangle
    // the area ends (height - top) rows from the picture's top.
    const int32_t w = r.right - r.left;
    const int32_t h = r.bottom - r.top;
    const RECT area{r.left, source->m_Height - r.top - h, r.left + w, source->m_Height - r.top};
    return CopyArea(*this, source, area, x, y);
}

int CDibImage::Stretch(const CDibImage* source, const RECT* dstRect, const RECT* srcRect)
{
    if (!m_hDC || !source || !source->m_pBits)
        return 0;
    const RECT to = dstRect ? *dstRect : RECT{0, 0, m_Width, m_Height};
    const RECT from = srcRect ? *srcRect : RECT{0, 0, source->m_Width, source->m_Height};
    if (to.right - to.left == from.right - from.left && to.bottom - to.top == from.bottom - from.top)
        return CopyArea(*this, source, from, to.left, to.top);
    const QImage view = source->MemoryView();
    if (view.isNull())
        return 0;
    m_hDC->save();
    m_hDC->resetTransform();
    m_hDC->setCompositionMode(QPainter::CompositionMode_Source);
    m_hDC->drawImage(MemoryRect(to, m_Height), view, MemoryRect(from, source->m_Height));
    m_hDC->restore();
    return 1;
}

#include "dialogs/GraphLabel.h"

#include <QFont>
#include <QFontInfo>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <cmath>
#include <mutex>
#include <unordered_map>

namespace {

// One line of text as the painter lays it out: its ascent, height and
// width, and its glyphs' ink from the line's top-left corner.
struct TEXTLINE {
    qreal Ascent = 0;
    qreal Height = 0;
    qreal Width = 0;
    QRectF Ink;
};

TEXTLINE LayOutLineNow(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1.0e6);
    layout.endLayout();
    TEXTLINE shape;
    if (!line.isValid())
        return shape;
    shape.Ascent = line.ascent();
    shape.Height = line.height();
    shape.Width = line.naturalTextWidth();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont raw = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            const QRectF glyph = raw.boundingRect(glyphs[i]).translated(positions[i]);
            if (!glyph.isEmpty())
                shape.Ink = shape.Ink.isNull() ? glyph : shape.Ink.united(glyph);
        }
    }
    return shape;
}

// The lines laid out before, by font and text: a graph lays out the same
// numbers at every repaint. Forgotten all at once when many.
TEXTLINE LayOutLine(const QString& text, const QFont& font)
{
    constexpr size_t kMostLines = 1024;
    static std::mutex lock;
    static std::unordered_map<QString, TEXTLINE> lines;
    const QString key = font.key() + QChar(u'\n') + text;
    {
        std::lock_guard guard(lock);
        if (const auto found = lines.find(key); found != lines.end())
            return found->second;
    }
    const TEXTLINE line = LayOutLineNow(text, font);
    std::lock_guard guard(lock);
    if (lines.size() >= kMostLines)
        lines.clear();
    lines.emplace(key, line);
    return line;
}

// The shift that brings [low, high] into [first, last], low first.
int ShiftInto(int low, int high, int first, int last)
{
    int shift = 0;
    if (high > last)
        shift = last - high;
    if (low + shift < first)
        shift = first - low;
    return shift;
}

}  // namespace

QRect GraphLabelExtent(const GRAPHLABEL& label, const QFont& font)
{
    const TEXTLINE line = LayOutLine(label.Text, font);
    // Where the painter puts a single line in the box.
    const QRectF box(label.Box);
    qreal x = box.x();
    qreal y = box.y();
    if (label.Align & Qt::AlignRight)
        x += box.width() - line.Width;
    else if (label.Align & Qt::AlignHCenter)
        x += (box.width() - line.Width) / 2;
    if (label.Align & Qt::AlignBottom)
        y += box.height() - line.Height;
    else if (label.Align & Qt::AlignVCenter)
        y += (box.height() - line.Height) / 2;
    if (line.Ink.isNull())
        return QRectF(x, y, line.Width, line.Height).toAlignedRect();
    // A pixel more on each side for the smoothing of the glyphs' edges.
    return line.Ink.translated(x, y).toAlignedRect().adjusted(-1, -1, 1, 1);
}

GRAPHLABEL KeptInside(GRAPHLABEL label, const QRect& area, const QFont& font)
{
    const QRect room = area.adjusted(GRAPHLABEL_CLEARANCE, GRAPHLABEL_CLEARANCE, -GRAPHLABEL_CLEARANCE,
                                     -GRAPHLABEL_CLEARANCE);
    const QRect extent = GraphLabelExtent(label, font);
    label.Box.translate(ShiftInto(extent.left(), extent.right(), room.left(), room.right()),
                        ShiftInto(extent.top(), extent.bottom(), room.top(), room.bottom()));
    return label;
}

GRAPHLABEL LabelOnBaseline(const QString& text, QPoint start, const QFont& font)
{
    const TEXTLINE line = LayOutLine(text, font);
    const int ascent = int(std::lround(line.Ascent));
    // Room beyond the line, so that nothing of it is clipped.
    const QSize size(int(std::ceil(line.Width)) + 2, int(std::ceil(line.Height)) + 2);
    return {text, QRect(QPoint(start.x(), start.y() - ascent), size), int(Qt::AlignLeft | Qt::AlignTop)};
}

QFont ShrunkToFit(QFont font, int least, const std::function<bool(const QFont&)>& fits)
{
    for (int pixels = QFontInfo(font).pixelSize(); pixels > least && !fits(font); --pixels)
        font.setPixelSize(pixels - 1);
    return font;
}

void DrawGraphLabels(QPainter& painter, std::span<const GRAPHLABEL> labels)
{
    for (const GRAPHLABEL& label : labels)
        painter.drawText(label.Box, label.Align, label.Text);
}

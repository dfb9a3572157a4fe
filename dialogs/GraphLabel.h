#pragma once
// The texts a graph paints into its picture (axis numbers, statistics,
// titles): each one a text aligned in a rectangle, placed by the graph's
// layout and drawn by its painting, so that the layout says where every
// text stands and can keep it whole inside the picture.
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <span>

class QFont;
class QPainter;

struct GRAPHLABEL {
    QString Text;
    QRect Box;  // the rectangle the text is aligned in
    int Align = 0;
};

// How far every text keeps from the edges of its graph, in pixels: a text
// touching the window's edge reads as cut.
inline constexpr int GRAPHLABEL_CLEARANCE = 1;

// The pixels the label's text inks when drawn in font (its glyphs where
// the line stands in the box, faces standing in for missing glyphs
// included, their smoothed edges too); the line's rectangle for a text
// without ink.
QRect GraphLabelExtent(const GRAPHLABEL& label, const QFont& font);

// The label moved by as little as keeps its extent inside area, clear of
// its edges; a text larger than the area stays against its left or top.
GRAPHLABEL KeptInside(GRAPHLABEL label, const QRect& area, const QFont& font);

// A label whose line starts at x with its baseline at y, as text drawn
// from the point (x, y) stands.
GRAPHLABEL LabelOnBaseline(const QString& text, QPoint start, const QFont& font);

// The font made a pixel smaller at a time, down to least pixels, until
// fits says its texts fit.
QFont ShrunkToFit(QFont font, int least, const std::function<bool(const QFont&)>& fits);

// Draws the labels with the painter's font, pen and background.
void DrawGraphLabels(QPainter& painter, std::span<const GRAPHLABEL> labels);

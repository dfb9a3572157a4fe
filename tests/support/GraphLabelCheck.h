#pragma once
// Whether the texts a graph paints are whole in its picture: each label
// drawn alone as the graph draws it (its font, on a picture of the graph's
// device pixel ratio), and the bounding box of its ink found against the
// graph's edges and the other labels.
#include "dialogs/GraphLabel.h"

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <span>
#include <string>
#include <vector>

namespace zmtest {

// The bounding box of the label's ink drawn alone with font on a picture
// of ratio device pixels a pixel, in device pixels of a picture whose
// origin is the graph's; empty when it leaves no ink.
QRect LabelInk(const GRAPHLABEL& label, const QFont& font, qreal ratio);

// The labels of a graph of size (in pixels) drawn at ratio whose ink is
// not whole in it: outside it, on its outermost pixels, or over another
// label's ink; each described with its ink and the graph's size, after
// what (the graph, the case).
std::vector<std::string> LabelsNotWhole(const std::string& what, std::span<const GRAPHLABEL> labels,
                                        const QFont& font, QSize size, qreal ratio);

// Each label whose ink (drawn alone at ratio 1, scaled by the picture's
// ratio and placed at the graph's origin in it) is not in the window's
// picture: cut by its edge, or without a pixel of the text's colour.
std::vector<std::string> LabelsNotShown(const std::string& what, std::span<const GRAPHLABEL> labels,
                                        const QFont& font, const QImage& picture, QPoint origin, QRgb text);

// The window's picture at ratio device pixels a pixel, as a screen of that
// scale shows it.
QImage WindowPicture(class QWidget& window, qreal ratio);

}  // namespace zmtest

/*
 * Finds where a label puts ink by painting it alone on a transparent picture and boxing the pixels
 * that are not clear. LabelsNotWhole compares these boxes with the graph's edges and with one
 * another, without needing a painted graph. LabelsNotShown scales the same kind of box onto a
 * window's picture and looks there for the text's colour. Both return a description of each fault,
 * so an empty list means none was found.
 */
#include "tests/support/GraphLabelCheck.h"

#include <QPainter>
#include <QWidget>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace zmtest {

namespace {

// Room around a label's box on its own picture, for ink beyond the box.
constexpr int kMargin = 40;

std::string Describe(const std::string& what, const GRAPHLABEL& label, const QRect& ink, const char* fault)
{
    std::ostringstream text;
    text << what << ": \"" << label.Text.toStdString() << "\" " << fault << " (ink x " << ink.left() << ".."
         << ink.right() << ", y " << ink.top() << ".." << ink.bottom() << ")";
    return text.str();
}

// Within a few steps of each channel: the text's own colour, smoothed.
bool Near(QRgb a, QRgb b)
{
    // The bound holds for each channel by itself: against 255, a value of 231 passes and 230 does
    // not.
    constexpr int kSteps = 24;
    return std::abs(qRed(a) - qRed(b)) <= kSteps && std::abs(qGreen(a) - qGreen(b)) <= kSteps
           && std::abs(qBlue(a) - qBlue(b)) <= kSteps;
}

}  // namespace

QRect LabelInk(const GRAPHLABEL& label, const QFont& font, qreal ratio)
{
    const QRect around = label.Box.adjusted(-kMargin, -kMargin, kMargin, kMargin);
    QImage alone(QSize(int(std::ceil(around.width() * ratio)), int(std::ceil(around.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    alone.setDevicePixelRatio(ratio);
    alone.fill(Qt::transparent);
    {
        QPainter painter(&alone);
        painter.setFont(font);
        painter.setPen(Qt::white);
        // Puts around's corner at the picture's origin, so the label can be drawn at its graph
        // coordinates and ink left of or above its box still lands on the picture.
        painter.translate(-around.topLeft());
        painter.drawText(label.Box, label.Align, label.Text);
    }
    // Starts with an inverted box, so the first inked pixel sets all four sides; right still at -1
    // afterwards means no ink.
    int left = alone.width(), top = alone.height(), right = -1, bottom = -1;
    for (int y = 0; y < alone.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
        for (int x = 0; x < alone.width(); ++x)
            if (qAlpha(row[x]) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    if (right < 0)
        return QRect();
    // Device pixels of the graph's picture: the alone picture's origin lies
    // at around's top-left corner there.
    const QPoint shift(int(std::lround(around.left() * ratio)), int(std::lround(around.top() * ratio)));
    return QRect(QPoint(left, top), QPoint(right, bottom)).translated(shift);
}

std::vector<std::string> LabelsNotWhole(const std::string& what, std::span<const GRAPHLABEL> labels,
                                        const QFont& font, QSize size, qreal ratio)
{
    std::ostringstream where;
    where << what << ", graph " << size.width() << " x " << size.height() << " at scale " << ratio;
    // Leaves out the outermost device pixels: for 200 x 100 at ratio 1 it spans x 1..198 and y
    // 1..98, so ink at x 0 or 199 counts as cut.
    const QRect inside(1, 1, int(std::floor(size.width() * ratio)) - 2, int(std::floor(size.height() * ratio)) - 2);
    std::vector<std::string> faults;
    std::vector<QRect> inks;
    for (const GRAPHLABEL& label : labels) {
        const QRect ink = LabelInk(label, font, ratio);
        inks.push_back(ink);
        if (ink.isEmpty())
            faults.push_back(Describe(where.str(), label, ink, "leaves no ink"));
        else if (!inside.contains(ink))
            faults.push_back(Describe(where.str(), label, ink, "is cut at the graph's edge"));
    }
    // Takes each pair once and reports it under the earlier label. A label without ink has a null
    // box, which intersects nothing.
    for (size_t i = 0; i < inks.size(); ++i)
        for (size_t j = i + 1; j < inks.size(); ++j)
            if (inks[i].intersects(inks[j]))
                faults.push_back(Describe(where.str(), labels[i], inks[i],
                                          ("runs into \"" + labels[j].Text.toStdString() + "\"").c_str()));
    return faults;
}

std::vector<std::string> LabelsNotShown(const std::string& what, std::span<const GRAPHLABEL> labels,
                                        const QFont& font, const QImage& picture, QPoint origin, QRgb text)
{
    const qreal ratio = picture.devicePixelRatio();
    std::vector<std::string> faults;
    for (const GRAPHLABEL& label : labels) {
        const QRect ink = LabelInk(label, font, 1.0).translated(origin);
        // Rounds outward. QRect's right and bottom are the last pixels inside, so one is added
        // before scaling and taken off after: x 3..5 at ratio 1.5 becomes 4..8.
        const QRect scaled(QPoint(int(std::floor(ink.left() * ratio)), int(std::floor(ink.top() * ratio))),
                           QPoint(int(std::ceil((ink.right() + 1) * ratio)) - 1,
                                  int(std::ceil((ink.bottom() + 1) * ratio)) - 1));
        bool shown = false;
        // Clipping keeps pixel() within the picture; if it changes the box, the label counts as
        // cut even when its colour is found.
        const QRect within = scaled.intersected(picture.rect());
        for (int y = within.top(); y <= within.bottom() && !shown; ++y)
            for (int x = within.left(); x <= within.right() && !shown; ++x)
                shown = Near(picture.pixel(x, y), text);
        if (!shown || within != scaled)
            faults.push_back(Describe(what + " at scale " + std::to_string(ratio).substr(0, 3), label, scaled,
                                      within != scaled ? "is cut at the window's edge" : "is not in the window"));
    }
    return faults;
}

QImage WindowPicture(QWidget& window, qreal ratio)
{
    QImage picture(QSize(int(std::ceil(window.width() * ratio)), int(std::ceil(window.height() * ratio))),
                   QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    // Whatever the window leaves unpainted stays black.
    picture.fill(Qt::black);
    window.render(&picture);
    return picture;
}

}  // namespace zmtest

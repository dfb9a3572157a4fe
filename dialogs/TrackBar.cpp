/*
 * Draws a horizontal slider in the style's own look, then paints tick marks over its bottom edge.
 * The marks use the thumb's own position arithmetic, so each lies under the thumb's centre at that
 * value.
 */
#include "dialogs/TrackBar.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

CTrackBar::CTrackBar(int id, QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setObjectName(QString::number(id));
    setTickPosition(QSlider::NoTicks);
    // Room for the tick marks under the groove.
    setFixedHeight(QSlider::sizeHint().height() + 6);
}

void CTrackBar::SetTic(int position)
{
    m_Tics.push_back(position);
    update();
}

void CTrackBar::SetPosQuiet(int position)
{
    // Holds back the slider's signals until the function returns; the thumb still moves.
    const QSignalBlocker blocker(this);
    setValue(position);
}

void CTrackBar::paintEvent(QPaintEvent* event)
{
    QSlider::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    DrawTick(painter, minimum(), 4);
    DrawTick(painter, maximum(), 4);
    // Tics at or beyond the ends are skipped; the two ends already have longer marks.
    for (int tic : m_Tics)
        if (tic > minimum() && tic < maximum())
            DrawTick(painter, tic, 3);
}

void CTrackBar::DrawTick(QPainter& painter, int value, int length)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The thumb's centre travels the groove less one thumb width: groove 200 and thumb 10 give
    // marks from left + 5 to left + 195.
    const int span = groove.width() - handle.width();
    const int x = groove.left() + handle.width() / 2
                  + QStyle::sliderPositionFromValue(minimum(), maximum(), value, span, option.upsideDown);
    painter.drawLine(x, height() - 1 - length, x, height() - 1);
}

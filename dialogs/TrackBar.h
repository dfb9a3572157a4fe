#pragma once
// A horizontal trackbar: a slider that marks its two ends and the tick
// positions set on it (no automatic tick spacing).
#include <QSlider>
#include <vector>

class CTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit CTrackBar(int id, QWidget* parent = nullptr);

    // Adds a tick mark at a position of the range.
    void SetTic(int position);
    const std::vector<int>& Tics() const { return m_Tics; }
    // Moves the thumb without a change notification.
    void SetPosQuiet(int position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawTick(QPainter& painter, int value, int length);
    std::vector<int> m_Tics;
};

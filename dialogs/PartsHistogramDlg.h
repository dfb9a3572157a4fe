#pragma once
// The live grey-level histogram of the camera and its correction range:
// the range the image window stretches over the whole output while the
// correction is on is typed, dragged with two markers or the band between
// them, taken from the current histogram ("オート") or followed on every
// frame. The graph is drawn every 50 ms from the image window's counts.
#include "dialogs/HistogramGraph.h"
#include "dialogs/PartsBaseDlg.h"

#include <QImage>
#include <QRect>
#include <QTimer>

class QFrame;

class CPartsHistogramDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    static constexpr int kRepaintTimer = 102;
    static constexpr int kRepaintMs = 50;
    static constexpr int kEditTimer = 103;
    static constexpr int kEditMs = 500;

    explicit CPartsHistogramDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    int RefreshControls() override;

    void OnTimer(int id);
    // Whether a timer runs.
    bool TimerRuns(int id) const;
    // The number of grey levels of the camera.
    int32_t Levels() const;
    // Where the markers were last drawn (Min, Max) in panel pixels.
    QRect MarkerRect(int which) const { return m_MarkerRect[which & 1]; }
    int32_t DragState() const { return m_Drag; }
    int32_t HoverState() const { return m_Hover; }

protected:
    void OnInitDialog() override;
    void OnEditChange(int editId) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnCorrection(bool on);
    void OnAuto();
    void OnFollow(bool on);
    void WriteRange();
    void SetRange(int32_t min, int32_t max);
    // The frame's rectangle, and the frame widened down over the markers.
    QRect FrameRect() const;
    QRect FrameAndMarkers() const;
    HISTOGRAMAXIS Axis() const;
    int32_t Hover(QPoint point, int32_t mid) const;
    void Draw(QPainter& painter);
    void DrawMarkers(QPainter& painter, const QRect& frame, HISTOGRAMMARKERS at);

    QTimer m_RepaintTimer;
    QTimer m_EditTimer;
    int32_t m_Drag = HISTDRAG_NONE;
    int32_t m_DragOrigin = 0;
    QImage m_Marker;
    QRect m_MarkerRect[2];
    int32_t m_Hover = 0;
    int32_t m_Highest = -1;
    int32_t m_Lowest = -1;
    QFrame* m_Frame = nullptr;
};

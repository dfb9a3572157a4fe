#pragma once
// The profile window of one line profile (template 6232): made by the image
// window, with the image window as its parent, when the user has drawn the
// line. It graphs the entry's samples (luminance and, switched on, red,
// green and blue) along the line, follows the live picture, pauses the
// sampling, drags its value axis, and saves the samples as text and the
// graph as a picture. Closing it (close box, right press, Enter, Escape)
// hides it and marks its profile entry closed; the image window's
// housekeeping timer then destroys it.
#include "dialogs/ProfileGraph.h"

#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <array>
#include <cstdint>

class QAbstractButton;
class QCheckBox;
class QPushButton;
struct PROFILEENTRY;

class CProfileDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProfileDlg(QWidget* parent = nullptr);

    // Starts the drag timer, takes the value axis from the entry whose
    // window this is, and records where the bottom controls stand.
    void InitControls();

    // The graph area: the client area less 50 pixels at the bottom.
    QRect GraphRect() const;
    // Draws the graph into m_GraphImage, under the entry's lock.
    void DrawGraph();

    void OnCurveSwitch();     // check boxes 1187 to 1191
    void OnPause();           // button 1192: the entry's sampling stops or resumes
    void OnSaveCsv();         // button 1185
    void OnSaveImage();       // button 1186
    void OnTimer();           // timer 1224

    void accept() override;   // Enter
    void reject() override;   // Escape

    QImage m_GraphImage;      // the graph as last drawn
    PROFILESWITCHES m_Switches;
    int32_t m_Lower = 0;
    int32_t m_Upper = 0;
    int32_t m_FullScale = 0;
    bool m_Dragging = false;
    QPoint m_GrabOffset;      // from the graph area's top-left corner
    int32_t m_GrabUpper = 0;
    QTimer m_Timer;           // 1224

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The value axis runs to the full scale of dataBits once that changes.
    void FollowDataBits(int32_t dataBits);
    // A bottom control with its x and its distance from the client bottom.
    struct ANCHOR {
        QWidget* Control = nullptr;
        int32_t X = 0;
        int32_t FromBottom = 0;
    };

    void RecordAnchors();
    void MarkClosed();
    // Runs action on this window's entry under the profile list's lock;
    // false when the window has no entry.
    template <class Action>
    bool WithEntry(Action&& action) const;
    void UpdateStripCursor(QPoint point);
    bool OverStrip(QPoint point) const;

    std::array<QCheckBox*, 5> m_Boxes{};
    std::array<ANCHOR, 8> m_Anchors{};
    bool m_StripLit = false;
};

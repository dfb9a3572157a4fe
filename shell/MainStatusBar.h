#pragma once
// The main window's status bar: 14 panes, pane 0 stretching, the others of
// fixed widths scaled by the screen resolution. It shows texts and reports
// the pane under the mouse and the pane clicked; what they mean is the main
// window's business.
#include "platform/WinTypes.h"

#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class CHintTip;
class CStatusPane;

constexpr int STATUS_PANE_COUNT = 14;

enum : int {
    PANE_HINT = 0,
    PANE_CALIBRATION = 1,
    PANE_MENU = 2,
    PANE_THUMBNAIL = 3,
    PANE_CAMERA = 4,
    PANE_AUTOIRIS = 5,
    PANE_TEMPERATURE = 6,
    PANE_DISPLAY_FPS = 7,
    PANE_CAMERA_FPS = 8,
    PANE_BRIGHTNESS = 9,
    PANE_X = 10,
    PANE_Y = 11,
    PANE_ZOOM = 12,
    PANE_FULLSCREEN = 13,
};

struct STATUSPANE {
    int32_t Width;    // at 96 DPI; 0 for the stretching pane
    uint32_t HintId;  // string shown in pane 0 while the mouse is over it
};

extern const STATUSPANE g_StatusPanes[STATUS_PANE_COUNT];

// Each fixed pane is its text width plus this much for its edges and the gap
// to the next pane, as status bars draw their panes.
constexpr int32_t STATUS_PANE_BORDER = 8;
// How far around the pointer the whole hint stays off, at 96 DPI.
constexpr int32_t HINT_TIP_POINTER_REACH = 40;

// The text width of a fixed pane at the screen resolution.
int32_t StatusPaneWidth(int pane, int32_t dpiX);
// The width of all fixed panes with their edges: the narrowest bar that
// shows each of them whole.
int32_t StatusBarFixedWidth(int32_t dpiX);
// The panes of a bar width x height: pane 0 takes what the others leave.
// A bar narrower than its fixed panes keeps the panes a click works on
// (panel, strip, zoom, full screen) whole as long as they fit: the
// calibration pane gives way first, then the camera, auto-iris,
// temperature, rate and readout panes in this order.
void StatusPaneRects(int32_t width, int32_t height, int32_t dpiX, RECT out[STATUS_PANE_COUNT]);
// The pane that holds p, or -1.
int StatusPaneAt(const RECT rects[STATUS_PANE_COUNT], POINT p);

class CMainStatusBar : public QWidget {
    Q_OBJECT
public:
    explicit CMainStatusBar(QWidget* parent = nullptr);

    void SetDpi(int32_t dpiX);
    // The hint and calibration panes show a text too long for them cut with
    // "…", and whole as their tooltip; a hint cut in pane 0 shows whole just
    // above it (PlaceHintTip) for as long as it is the hint.
    void SetPaneText(int pane, const QString& text);
    // Shows the whole hint above pane 0 while pane 0 cuts it, the bar shows
    // and the pointer is in the window, off the pointer and the pixels
    // around it and off what keepClear names, nearest to pane 0 where that
    // place is taken; hides it otherwise, and where no place is free. The
    // main window calls it after laying its children out; the bar calls it
    // again after each move of the pointer and turn of the wheel in the
    // window, once the window has taken it.
    void PlaceHintTip();
    // Names the rectangles (in the main window's coordinates) the whole
    // hint leaves free besides the pointer's surroundings.
    void SetHintTipKeepClear(std::function<std::vector<QRect>()> keepClear);
    // The pane's whole text.
    QString PaneText(int pane) const;
    RECT PaneRect(int pane) const;
    // The bar's own height for its font.
    int BarHeight() const;

    QSize sizeHint() const override;

signals:
    // The mouse moved over the bar; pane is -1 between panes.
    void paneMouseMove(int pane);
    void panePressed(int pane, Qt::MouseButton button, QPoint globalPos);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void PlacePanes();
    int PaneAt(QPoint p) const;
    // The pane's whole text as the tooltip at globalPos while it shows less.
    void ShowPaneTip(int pane, QPoint globalPos);
    // PlaceHintTip once the events waiting now have been handled.
    void PlaceHintTipSoon();

    int32_t m_DpiX = 96;
    RECT m_Rects[STATUS_PANE_COUNT] = {};
    CStatusPane* m_Panes[STATUS_PANE_COUNT] = {};
    // A child of the main window, made with the bar; null without a parent.
    CHintTip* m_HintTip = nullptr;
    // The pointer left the main window: no hint tip until it comes back.
    bool m_PointerOut = false;
    std::function<std::vector<QRect>()> m_HintTipKeepClear;
    bool m_HintTipPending = false;
};

#include "shell/MainStatusBar.h"

#include "shell/HintTip.h"
#include "shell/MainLayout.h"
#include "shell/StatusPane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <algorithm>

const STATUSPANE g_StatusPanes[STATUS_PANE_COUNT] = {
    {0, 3062},   // hint
    {100, 3260}, // selected calibration
    {70, 3063},  // control panel on/off
    {70, 3064},  // thumbnail strip on/off
    {30, 3065},  // active camera
    {50, 3066},  // auto iris
    {50, 3259},  // sensor temperature
    {64, 3067},  // display frame rate, "99999.9 fps" whole at any resolution
    {64, 3230},  // camera frame rate, the same
    {35, 3258},  // brightness at the cursor
    {35, 3068},  // X at the cursor
    {35, 3069},  // Y at the cursor
    {35, 3070},  // zoom
    {60, 3077},  // full screen / window
};

namespace {

// The panes no click works on, in the order they give way to a narrow bar.
constexpr int kYieldingPanes[] = {PANE_CALIBRATION, PANE_CAMERA,     PANE_AUTOIRIS, PANE_TEMPERATURE, PANE_DISPLAY_FPS,
                                  PANE_CAMERA_FPS,  PANE_BRIGHTNESS, PANE_X,        PANE_Y};

}  // namespace

int32_t StatusPaneWidth(int pane, int32_t dpiX)
{
    return ScaleDpi(g_StatusPanes[pane].Width, dpiX);
}

int32_t StatusBarFixedWidth(int32_t dpiX)
{
    int32_t fixed = 0;
    for (int i = 1; i < STATUS_PANE_COUNT; ++i)
        fixed += StatusPaneWidth(i, dpiX) + STATUS_PANE_BORDER;
    return fixed;
}

void StatusPaneRects(int32_t width, int32_t height, int32_t dpiX, RECT out[STATUS_PANE_COUNT])
{
    int32_t widths[STATUS_PANE_COUNT] = {};
    for (int i = 1; i < STATUS_PANE_COUNT; ++i)
        widths[i] = StatusPaneWidth(i, dpiX) + STATUS_PANE_BORDER;
    const int32_t fixed = StatusBarFixedWidth(dpiX);
    widths[PANE_HINT] = std::max(width - fixed, 0);
    int32_t missing = fixed - std::max(width, 0);
    for (int pane : kYieldingPanes) {
        if (missing <= 0)
            break;
        const int32_t given = std::min(widths[pane], missing);
        widths[pane] -= given;
        missing -= given;
    }
    int32_t x = 0;
    for (int i = 0; i < STATUS_PANE_COUNT; ++i) {
        out[i] = {x, 0, x + widths[i], height};
        x += widths[i];
    }
}

int StatusPaneAt(const RECT rects[STATUS_PANE_COUNT], POINT p)
{
    for (int i = 0; i < STATUS_PANE_COUNT; ++i)
        if (PointInRect(rects[i], p))
            return i;
    return -1;
}

CMainStatusBar::CMainStatusBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(0xE801));
    setMouseTracking(true);
    for (int i = 0; i < STATUS_PANE_COUNT; ++i) {
        // Hints and calibration names have no length the pane is made for.
        m_Panes[i] = new CStatusPane(this, i == PANE_HINT || i == PANE_CALIBRATION);
        m_Panes[i]->setObjectName(QStringLiteral("pane%1").arg(i));
    }
    if (parent) {
        m_HintTip = new CHintTip(parent);
        // The pointer entering and leaving the window, and moving in it.
        qApp->installEventFilter(this);
    }
}

void CMainStatusBar::SetDpi(int32_t dpiX)
{
    m_DpiX = dpiX;
    PlacePanes();
}

void CMainStatusBar::SetPaneText(int pane, const QString& text)
{
    if (pane < 0 || pane >= STATUS_PANE_COUNT)
        return;
    // The image window repeats its hint with every mouse move, which places
    // the tip again anyway: here, for a new one only.
    const bool changed = m_Panes[pane]->WholeText() != text;
    m_Panes[pane]->SetWholeText(text);
    if (pane == PANE_HINT && changed)
        PlaceHintTip();
}

void CMainStatusBar::SetHintTipKeepClear(std::function<std::vector<QRect>()> keepClear)
{
    m_HintTipKeepClear = std::move(keepClear);
}

void CMainStatusBar::PlaceHintTip()
{
    if (!m_HintTip)
        return;
    const CStatusPane& hint = *m_Panes[PANE_HINT];
    if (!hint.IsElided() || !isVisible() || m_PointerOut) {
        m_HintTip->hide();
        return;
    }
    std::vector<QRect> keep = m_HintTipKeepClear ? m_HintTipKeepClear() : std::vector<QRect>();
    // The pointer and the item or the point it works at.
    const int reach = ScaleDpi(HINT_TIP_POINTER_REACH, m_DpiX);
    const QPoint pointer = parentWidget()->mapFromGlobal(QCursor::pos());
    keep.emplace_back(pointer - QPoint(reach, reach), QSize(2 * reach + 1, 2 * reach + 1));
    const RECT& r = m_Rects[PANE_HINT];
    const QRect pane = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top).translated(pos());
    m_HintTip->ShowAbove(hint.WholeText(), pane, keep);
}

void CMainStatusBar::PlaceHintTipSoon()
{
    if (m_HintTipPending)
        return;
    m_HintTipPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_HintTipPending = false;
            PlaceHintTip();
        },
        Qt::QueuedConnection);
}

void CMainStatusBar::ShowPaneTip(int pane, QPoint globalPos)
{
    if (pane >= 0 && m_Panes[pane]->IsElided()) {
        const RECT& r = m_Rects[pane];
        QToolTip::showText(globalPos, m_Panes[pane]->WholeText(), this,
                           QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    } else {
        QToolTip::hideText();
    }
}

QString CMainStatusBar::PaneText(int pane) const
{
    return pane >= 0 && pane < STATUS_PANE_COUNT ? m_Panes[pane]->WholeText() : QString();
}

RECT CMainStatusBar::PaneRect(int pane) const
{
    return pane >= 0 && pane < STATUS_PANE_COUNT ? m_Rects[pane] : RECT{};
}

int CMainStatusBar::BarHeight() const
{
    return fontMetrics().height() + 8;
}

QSize CMainStatusBar::sizeHint() const
{
    return {200, BarHeight()};
}

void CMainStatusBar::PlacePanes()
{
    StatusPaneRects(width(), height(), m_DpiX, m_Rects);
    for (int i = 0; i < STATUS_PANE_COUNT; ++i) {
        const RECT& r = m_Rects[i];
        // One pixel apart, as the panes of a status bar are drawn.
        m_Panes[i]->setGeometry(r.left + 1, r.top + 2, std::max(r.right - r.left - 2, 0),
                                std::max(r.bottom - r.top - 3, 0));
    }
}

int CMainStatusBar::PaneAt(QPoint p) const
{
    return StatusPaneAt(m_Rects, {p.x(), p.y()});
}

bool CMainStatusBar::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    ShowPaneTip(PaneAt(help->pos()), help->globalPos());
    return true;
}

bool CMainStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Only widgets' events are looked at: the calls that other threads post
    // to the program's own receivers pass untouched (what they carry is
    // theirs to read once delivered).
    if (!watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (watched == parentWidget() && (type == QEvent::Leave || type == QEvent::Enter)) {
        // The pointer leaving the main window takes the tip away, coming
        // back brings the tip of a hint still cut back.
        m_PointerOut = type == QEvent::Leave;
        PlaceHintTip();
    } else if ((type == QEvent::MouseMove || type == QEvent::Wheel) && m_Panes[PANE_HINT]->IsElided() &&
               static_cast<QWidget*>(watched)->window() == parentWidget()) {
        // The pointer moved, or what lies under it, within one item too: the
        // tip goes where the window leaves it free once the window has
        // taken the event (and moved what is being placed).
        PlaceHintTipSoon();
    }
    return QWidget::eventFilter(watched, event);
}

void CMainStatusBar::resizeEvent(QResizeEvent*)
{
    PlacePanes();
}

void CMainStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    emit paneMouseMove(PaneAt(event->position().toPoint()));
}

void CMainStatusBar::contextMenuEvent(QContextMenuEvent* event)
{
    // A pane's right click was acted on at the press (the window menu, or a
    // step of the zoom backwards); only the bar beside the panes passes it on.
    event->setAccepted(PaneAt(event->pos()) >= 0);
}

void CMainStatusBar::mousePressEvent(QMouseEvent* event)
{
    const int pane = PaneAt(event->position().toPoint());
    if (pane >= 0)
        emit panePressed(pane, event->button(), event->globalPosition().toPoint());
}

/*
 * Runs the main window, from building its children through layout to storing its placement.
 * OnInitDialog creates the status bar, image windows, panel and strip; after that Layout positions
 * them, fed by CurrentLayoutInput from the design options in theApp. Mouse, status bar, timer and
 * application messages change that shared state and then lay out or repaint. Full screen changes
 * the frame that Layout works in and puts the panel choices aside in the override fields. Closing
 * goes through done, which stores the placement before the window hides.
 */
#include "shell/MainDlg.h"

#include "shell/AboutDlg.h"
#include "dialogs/ImageDlgHooks.h"
#include "dialogs/ImageWindowLookup.h"
#include "dialogs/MyFileDialog.h"
#include "shell/FullScreen.h"
#include "shell/MainStatusBar.h"
#include "app/MessageRouting.h"
#include "app/WaitProtocol.h"
#include "shell/WindowPlacement.h"
#include "app/ZoomCycle.h"
#include "app/ZurazuzApp.h"
#include "platform/ThreadCall.h"
#include "platform/UiFont.h"
#include "platform/WideText.h"
#include "res/AppIcon.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QTextEdit>
#include <QTimerEvent>
#include <iterator>

CMainDlg* g_MainDlg = nullptr;
bool CMainDlg::s_FirstShow = true;

namespace {

// right and bottom are one past the last pixel here, whereas QRect::right() is the last pixel
// itself, so they are computed from width and height. QRect(0, 0, 100, 50) gives {0, 0, 100, 50},
// and ToQRect turns that back unchanged.
RECT ToRECT(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

POINT ToPOINT(const QPoint& p)
{
    return {p.x(), p.y()};
}

QString WideToQString(const char16_t* text, size_t cap = size_t(-1))
{
    return text ? QString::fromUtf16(text, qsizetype(TextLength(text, cap))) : QString();
}

// A client cannot place its own window on Wayland; the compositor does.
bool CanPlaceWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Tells which widgets keep the Delete key for their own editing. A combo box counts only when it
// is editable; the last test takes in other widgets that accept an input method. widget must not
// be null, because that test dereferences it.
bool IsTextInput(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
        qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return widget->testAttribute(Qt::WA_InputMethodEnabled);
}

// A widget the user clicks or types into, that the whole hint must not hide.
bool IsControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QAbstractSlider*>(widget) ||
           qobject_cast<const QAbstractScrollArea*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QLineEdit*>(widget);
}

// The part of r (in widget's coordinates) that shows in window, in the
// window's coordinates: cut by every parent on the way.
QRect ShownIn(const QWidget* window, const QWidget* widget, QRect r)
{
    // Each turn moves r into the parent's coordinates and cuts it to the widget's rectangle there.
    // Take a 50 x 20 child at (10, 10) in a 40 x 100 panel at (100, 0): r becomes (10, 10, 50,
    // 20), then (110, 10, 30, 20), because the panel ends at x 140.
    for (; widget && widget != window; widget = widget->parentWidget())
        r = r.translated(widget->pos()) & widget->geometry();
    return r;
}

// A control shown in window, not inside another control.
bool IsOutermostControl(const QWidget* window, const QWidget* widget)
{
    if (!IsControl(widget) || !widget->isVisible() || widget->window() != window)
        return false;
    // The line edit inside a spin box, for instance, adds no second rectangle.
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget())
        if (IsControl(w))
            return false;
    return true;
}

void Place(QWidget& widget, const RECT& r, QPoint origin)
{
    widget.setGeometry(ToQRect(r).translated(origin));
    widget.raise();
    widget.show();
}

}  // namespace

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("101");
    m_hIcon = LoadAppIcon();
    m_Progress = new QProgressBar(this);
    m_Progress->hide();
    g_MainDlg = this;
    theApp.m_pMainWnd = this;
    InstallImageDlgHooks();
    // The lookup captures nothing and reads g_MainDlg at each call, so it yields null once the
    // destructor has cleared that pointer. camera & 1 maps the number to window 0 or 1.
    SetImageWindowLookup([](int32_t camera) -> CImageDlg* {
        return g_MainDlg ? &g_MainDlg->m_ImageDlg[camera & 1] : nullptr;
    });
}

CMainDlg::~CMainDlg()
{
    if (m_TimerId)
        killTimer(m_TimerId);
    qApp->removeEventFilter(this);
    // The globals are cleared only while they still point here, so that another dialog's
    // registration survives.
    if (g_MainDlg == this)
        g_MainDlg = nullptr;
    if (theApp.m_pMainWnd == this)
        theApp.m_pMainWnd = nullptr;
}

// Sets everything up before exec shows the window, so that showEvent finds the children in place
// when it restores the stored placement.
int CMainDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CMainDlg::OnInitDialog()
{
    if (m_Initialised)
        return;
    m_Initialised = true;
    theApp.ReadDpi();
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 9));
    setMouseTracking(true);
    resize(1024, 768);

    // The program icon, large and small.
    setWindowIcon(m_hIcon);

    // The status bar at the bottom, 14 panes.
    m_StatusBar = new CMainStatusBar(this);
    m_StatusBar->SetDpi(theApp.m_DpiX);
    m_StatusBar->setGeometry(0, height() - m_StatusBar->BarHeight(), width(), m_StatusBar->BarHeight());
    m_StatusBar->show();
    connect(m_StatusBar, &CMainStatusBar::paneMouseMove, this, &CMainDlg::OnStatusMouseMove);
    connect(m_StatusBar, &CMainStatusBar::panePressed, this, &CMainDlg::OnStatusPress);
    m_StatusBar->SetHintTipKeepClear([this] { return HintTipKeepClear(); });
    setMinimumSize(MinimumWindowSize());

    // Pane texts: calibration in use, panel and strip switches, zoom,
    // active camera and the full-screen switch.
    const SCALEPARAM* scale = SelectScale(theApp.m_ScaleChain, theApp.m_Scale.Select);
    SetStatusText(PANE_CALIBRATION, scale ? WideToQString(scale->Name, std::size(scale->Name)) : QString());
    UpdatePanelPanes();
    SetStatusText(PANE_ZOOM, ZoomText(theApp.m_Zoom[theApp.m_ActiveCamera & 1]));
    SetStatusText(PANE_CAMERA, QStringLiteral("Cam%1").arg(theApp.m_ActiveCamera + 1));
    SetStatusText(PANE_FULLSCREEN, theApp.LoadText(3075));

    // The image windows (the second only in two-camera mode), the control
    // panel and the thumbnail strip.
    m_ImageDlg[0].m_CameraIndex = 0;
    m_ImageDlg[0].Create(this);
    if (theApp.m_TwoCameraMode) {
        m_ImageDlg[1].m_CameraIndex = 1;
        m_ImageDlg[1].Create(this);
    }
    // The reference captured below stays valid, because the function is stored in the very element
    // of m_ImageDlg that it refers to.
    for (CImageDlg& window : m_ImageDlg)
        window.m_AskSavePath = [&window](std::u16string& path, int32_t& fileType) {
            return AskImageSavePath(&window, path, fileType);
        };
    m_ControlDlg.Create(this);
    m_ThumbnailDlg.Create(this);

    // The children placed by the design options.
    Layout();

    // Mark the window so that a later start finds it, and set the caption.
    theApp.m_SingleInstance.StampWindow(this);
    setWindowTitle(WideToQString(theApp.m_Caption, std::size(theApp.m_Caption)));
    g_MainDlg = this;
    theApp.m_pMainWnd = this;

    // The Delete key, wherever the focus is in this window.
    qApp->installEventFilter(this);

    // The navigator shows image window 1.
    m_ImageDlg[0].SetNavigatorSource(0);

    // Live capture behind the wait dialog.
    RunBehindWaitDialog(m_LiveWaitDlg, m_LiveEvent, [this] { LiveStartThread(this); });

    // The active image window (both when the cameras are linked) watches
    // for its camera coming back after an unplug.
    m_ImageDlg[theApp.m_ActiveCamera & 1].m_ReconnectWatch = 1;
    if (theApp.m_TwoCameraMode && theApp.m_LinkFlags[LINK_CAMERA]) {
        m_ImageDlg[0].m_ReconnectWatch = 1;
        m_ImageDlg[1].m_ReconnectWatch = 1;
    }

    // The 100 ms timer that slides the status bar in and out in full screen.
    m_TimerId = startTimer(MAIN_TIMER_PERIOD);
}

void CMainDlg::LiveStartThread(CMainDlg* dialog)
{
    if (!dialog)
        return;
    // With one camera, OnInitDialog has not created window 1, so the loop stops after window 0.
    const int count = theApp.m_TwoCameraMode ? 2 : 1;
    for (int i = 0; i < count; ++i) {
        CImageDlg* window = &dialog->m_ImageDlg[i];
        // A window showing a still picture or stopped keeps it.
        const int32_t mode = theApp.m_Camera[i].m_CaptureMode.load();
        if (mode != CAPTURE_LIVE && mode != CAPTURE_TRIGGER)
            continue;
        window->StartCapture();
        // The picture is laid out on the user-interface thread.
        PostToObjectThread(window, [window] { window->LayoutPicture(); });
    }
}

// ---- layout -------------------------------------------------------------------

RECT CMainDlg::LayoutFrame() const
{
    const RECT client = {0, 0, width(), height()};
    if (m_Windowed)
        return client;
    // While slid, the frame ends at the window's bottom edge and the status bar is in view;
    // otherwise it reaches one bar height further down. A window 1080 pixels high with a 24-pixel
    // bar is laid out in 1104 pixels, which puts the bar just out of sight.
    const int32_t statusHeight = m_Slid ? 0 : m_StatusBar->BarHeight();
    return FullScreenFrame(client, statusHeight);
}

POINT CMainDlg::ToLayoutPoint(POINT client) const
{
    const RECT frame = LayoutFrame();
    return {client.x - frame.left, client.y - frame.top};
}

// Layout, the divider hit tests and MoveSplitter all take their input from here, so they compute
// from the same frame and options. Gathering the values separately could let the drag strip drift
// away from the visible divider.
LAYOUTINPUT CMainDlg::CurrentLayoutInput() const
{
    const DESIGNOPTIONS& d = theApp.m_Design;
    const RECT frame = LayoutFrame();
    LAYOUTINPUT in = {};
    in.ClientWidth = frame.right - frame.left;
    in.ClientHeight = frame.bottom - frame.top;
    in.StatusHeight = m_StatusBar ? m_StatusBar->BarHeight() : 0;
    in.DpiX = theApp.m_DpiX;
    in.DpiY = theApp.m_DpiY;
    in.MenuLR = d.MenuLR;
    in.TNTB = d.TNTB;
    in.TNPriority = d.TNPriority;
    in.Flg = d.Flg;
    in.SplitPos = d.SplitPos;
    in.ShowMenu = theApp.m_ShowMenu;
    in.ShowThumbnail = theApp.m_ShowThumbnail;
    in.TwoCameraMode = theApp.m_TwoCameraMode;
    return in;
}

void CMainDlg::Layout()
{
    // A resize event may come before OnInitDialog has created the children. m_StatusBar is set
    // before the first image window is created, so this test covers its use below too.
    if (!m_ImageDlg[0].IsCreated())
        return;
    const RECT frame = LayoutFrame();
    const QPoint origin(frame.left, frame.top);
    const MAINLAYOUT layout = ComputeLayout(CurrentLayoutInput());
    m_StatusBar->setGeometry(ToQRect(layout.StatusBar).translated(origin));
    if (layout.ShowPanel)
        Place(m_ControlDlg, layout.Panel, origin);
    else
        m_ControlDlg.hide();
    if (layout.ShowStrip)
        Place(m_ThumbnailDlg, layout.Strip, origin);
    else
        m_ThumbnailDlg.hide();
    // Place raises each widget, so the order of the calls is also the stacking order: the image
    // windows end up above the panel and the strip.
    Place(m_ImageDlg[0], layout.Image[0], origin);
    if (theApp.m_TwoCameraMode && m_ImageDlg[1].IsCreated())
        Place(m_ImageDlg[1], layout.Image[1], origin);
    // The whole hint over the children just placed.
    m_StatusBar->PlaceHintTip();
}

void CMainDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Layout();
}

// ---- status bar -----------------------------------------------------------------

void CMainDlg::SetStatusText(int pane, const QString& text)
{
    // The text travels as a message and OnAppMessage writes the pane. text.utf16() points into
    // text, so the pointer is good only while this call lasts; the message must be sent, not
    // posted.
    SendMessageW(this, WM_SET_STATUS_TEXT, WPARAM(pane), LPARAM(text.utf16()));
}

// Gathers the rectangles afresh at each call, in this window's coordinates, so they match the
// present layout: outermost controls, visible panel items, and bands over what is being placed.
// One that a parent cuts away completely comes back empty and is dropped by add.
std::vector<QRect> CMainDlg::HintTipKeepClear() const
{
    std::vector<QRect> keep;
    auto add = [&keep](const QRect& r) {
        if (!r.isEmpty())
            keep.push_back(r);
    };
    for (const QWidget* widget : findChildren<QWidget*>())
        if (IsOutermostControl(this, widget))
            add(ShownIn(this, widget, widget->rect()));
    if (m_ControlDlg.isVisible())
        for (int32_t i = 0; i < CONTROL_ITEM_COUNT; ++i)
            if (m_ControlDlg.ItemLabel(i)->isVisible())
                add(ShownIn(this, &m_ControlDlg, m_ControlDlg.ItemHitRect(i)));
    // Bands of the height of a status-bar row follow a slanting line closely.
    const int32_t band = m_StatusBar->BarHeight();
    for (const CImageDlg& window : m_ImageDlg)
        if (window.IsCreated() && window.isVisible())
            for (const QRect& r : window.PlacingBands(band))
                add(ShownIn(this, &window, r));
    return keep;
}

void CMainDlg::UpdatePanelPanes()
{
    SetStatusText(PANE_MENU, theApp.LoadText(theApp.m_ShowMenu ? 3071 : 3072));
    SetStatusText(PANE_THUMBNAIL, theApp.LoadText(theApp.m_ShowThumbnail ? 3073 : 3074));
}

void CMainDlg::OnStatusMouseMove(int pane)
{
    m_StatusBar->SetPaneText(PANE_HINT, pane >= 0 ? theApp.LoadText(g_StatusPanes[pane].HintId) : QString());
}

// Clearing override makes a choice made in full screen final, since LeaveFullScreen and
// TakePlacementToStore restore only where it is not 0. A panel shown before full screen has
// override 1; if the user shows it and hides it again there, it stays hidden afterwards.
void CMainDlg::TogglePanel(int32_t& shown, int32_t& override)
{
    shown = !shown;
    Layout();
    UpdatePanelPanes();
    override = 0;
}

void CMainDlg::OnStatusPress(int pane, Qt::MouseButton button, QPoint globalPos)
{
    if (button == Qt::LeftButton) {
        switch (pane) {
        case PANE_MENU:
            TogglePanel(theApp.m_ShowMenu, m_MenuOverride);
            break;
        case PANE_THUMBNAIL:
            TogglePanel(theApp.m_ShowThumbnail, m_ThumbOverride);
            break;
        case PANE_ZOOM:
            StepZoom(true);
            break;
        case PANE_FULLSCREEN:
            ToggleFullScreen();
            break;
        default:
            break;
        }
    } else if (button == Qt::RightButton) {
        if (pane == PANE_ZOOM)
            StepZoom(false);
        else
            ShowWindowMenu(globalPos);
    }
}

void CMainDlg::StepZoom(bool forward)
{
    const int active = theApp.m_ActiveCamera & 1;
    int32_t& zoom = theApp.m_Zoom[active];
    zoom = forward ? NextZoom(zoom) : PreviousZoom(zoom);
    m_ImageDlg[active].LayoutPicture();
    if (theApp.m_TwoCameraMode && theApp.m_LinkFlags[LINK_SCALE]) {
        const int other = 1 - active;
        // The other window takes the same zoom rather than a step of its own, so two windows that
        // differed come together.
        theApp.m_Zoom[other] = zoom;
        m_ImageDlg[other].LayoutPicture();
    }
    SetStatusText(PANE_ZOOM, ZoomText(zoom));
    update();
}

// ---- messages -------------------------------------------------------------------

LRESULT CMainDlg::OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 1;
    // Command messages are tried first and supply their own result. After that, 1 means the
    // message was handled here and 0 that it is unknown.
    if (OnCommandMessage(message, wParam, lParam, result))
        return result;
    switch (message) {
    case WM_SET_STATUS_TEXT: {
        // An index that comes back negative is dropped, yet the message still counts as handled.
        const int32_t pane = CheckedIndex(wParam, STATUS_PANE_COUNT);
        if (m_StatusBar && pane >= 0)
            m_StatusBar->SetPaneText(pane, WideToQString(reinterpret_cast<const char16_t*>(lParam)));
        return 1;
    }
    case WM_REDRAW_MAIN:
        update();
        return 1;
    case WM_NAVIGATOR_SCROLL:
        OnNavigatorScroll();
        return 1;
    case WM_MOVE_SPLITTER:
        MoveSplitter(ToPOINT(mapFromGlobal(QCursor::pos())));
        return 1;
    case WM_RELAYOUT_MAIN:
        Layout();
        update();
        return 1;
    case WM_IGNORED_NOTIFY:
        return 1;
    default:
        return 0;
    }
}

// Moves only the window that is the navigator's source. The view is copied in an inner block so
// that the lock is released before UpdateScrollBars, which takes it again to report the new view;
// one thread must not lock a std::mutex twice.
void CMainDlg::OnNavigatorScroll()
{
    for (CImageDlg& window : m_ImageDlg) {
        RECT view = {};
        {
            std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
            if (theApp.m_NavigatorSource != &window)
                continue;
            // The scroll offsets are the negated corner of this view: left 120 gives m_ScrollX
            // -120.
            view = theApp.m_NavigatorView;
        }
        // The window reports its new view under the lock itself.
        window.m_ScrollX = -view.left;
        window.m_ScrollY = -view.top;
        window.UpdateScrollBars();
    }
}

// ---- divider ----------------------------------------------------------------------

void CMainDlg::MoveSplitter(POINT cursor)
{
    const RECT area = ComputeImageArea(CurrentLayoutInput());
    DESIGNOPTIONS& d = theApp.m_Design;
    // DragPoint is read here before cursor replaces it, so each step starts where the last one
    // ended. It is kept in client coordinates, so both points are converted. The result carries
    // Flg as well as the split position, and both are stored before Layout reads them.
    const DIVIDERSTATE next = MoveDivider(area, ToLayoutPoint(cursor), ToLayoutPoint(d.DragPoint), d.Flg);
    d.DragPoint = cursor;
    d.Flg = next.Flg;
    d.SplitPos = next.SplitPos;
    Layout();
}

bool CMainDlg::PointOverImageWindow(POINT p) const
{
    for (const CImageDlg& window : m_ImageDlg)
        if (window.IsCreated() && window.isVisible() && window.geometry().contains(QPoint(p.x, p.y)))
            return true;
    return false;
}

void CMainDlg::UpdateDividerCursor(POINT p)
{
    const MAINLAYOUT layout = ComputeLayout(CurrentLayoutInput());
    // During a drag, Move alone satisfies the test, so the cursor keeps its divider shape even
    // when the pointer runs off the strip.
    if (theApp.m_Design.Move || PointInRect(DividerDragRect(layout), ToLayoutPoint(p)))
        setCursor(theApp.m_Design.Flg ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
        unsetCursor();
}

void CMainDlg::mousePressEvent(QMouseEvent* event)
{
    const POINT p = ToPOINT(event->position().toPoint());
    if (event->button() == Qt::LeftButton && theApp.m_TwoCameraMode && !theApp.m_Design.Move) {
        const MAINLAYOUT layout = ComputeLayout(CurrentLayoutInput());
        if (PointInRect(DividerDragRect(layout), ToLayoutPoint(p))) {
            // The press only records the state; the divider first moves on a later mouse move.
            theApp.m_Design.Move = 1;
            theApp.m_Design.DragPoint = p;
            UpdateDividerCursor(p);
        }
    }
    QDialog::mousePressEvent(event);
}

void CMainDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!theApp.m_TwoCameraMode) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    const POINT p = ToPOINT(event->position().toPoint());
    if (theApp.m_Design.Move) {
        if (event->buttons() & Qt::LeftButton) {
            // The press grabbed the mouse, so the moves over the image windows
            // arrive here too; those move the divider as the image windows do,
            // without taking the point as the last drag point first.
            if (!PointOverImageWindow(p))
                theApp.m_Design.DragPoint = p;
            MoveSplitter(p);
        } else {
            // Move can still be set with the button up when the release did not arrive here; the
            // drag then ends at the next move.
            theApp.m_Design.Move = 0;
        }
    }
    UpdateDividerCursor(p);
}

void CMainDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && theApp.m_Design.Move) {
        theApp.m_Design.Move = 0;
        UpdateDividerCursor(ToPOINT(event->position().toPoint()));
    }
    QDialog::mouseReleaseEvent(event);
}

// ---- full screen ------------------------------------------------------------------

QSize CMainDlg::MinimumWindowSize() const
{
    // Wide enough for the status bar's fixed width and high enough for the bar and two strip
    // indents, but cut to the screen's available area, which a small screen may need. m_StatusBar
    // must exist already.
    const int32_t strip = ScaleDpi(LAYOUT_STRIP_INDENT, theApp.m_DpiY);
    QSize size(StatusBarFixedWidth(theApp.m_DpiX), m_StatusBar->BarHeight() + 2 * strip);
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableGeometry().size());
    return size;
}

RECT CMainDlg::FullScreenMonitorRect() const
{
    // The index is -1 when the monitor list was empty. The window's own screen is used then, and
    // without a screen the window's own size.
    if (m_FullScreenMonitor >= 0 && m_FullScreenMonitor < int(theApp.m_Monitors.size()))
        return theApp.m_Monitors[size_t(m_FullScreenMonitor)];
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    return s ? ToRECT(s->geometry()) : RECT{0, 0, width(), height()};
}

void CMainDlg::ToggleFullScreen()
{
    if (m_Windowed)
        EnterFullScreen();
    else
        LeaveFullScreen();
    // These follow the switch because entering and leaving both change the panel flags and
    // m_Windowed.
    UpdatePanelPanes();
    Layout();
}

void CMainDlg::EnterFullScreen()
{
    m_FullScreenMonitor = PickFullScreenMonitor(theApp.m_Monitors, ToPOINT(QCursor::pos()));
    m_FullScreenRect = FullScreenMonitorRect();
    // State and rectangles are read before showNormal and showFullScreen change them. For a
    // maximized window, normalGeometry() is the rectangle it goes back to, while geometry() is the
    // maximized one.
    m_SavedMaximized = isMaximized() ? 1 : 0;
    m_SavedNormalRect = ToRECT(m_SavedMaximized ? normalGeometry() : geometry());
    m_SavedRect = ToRECT(geometry());
    m_SavedStyle = int32_t(windowState().toInt());

    // A monitor may be smaller than the window's least size.
    setMinimumSize(0, 0);
    // The window manager covers the monitor that holds the window.
    if (CanPlaceWindows()) {
        if (m_SavedMaximized)
            showNormal();
        move(m_FullScreenRect.left, m_FullScreenRect.top);
    }
    showFullScreen();
    m_Windowed = 0;
    m_Slid = 0;
    // The overrides remember the panels: 1 for shown, -1 for hidden, 0 for nothing to restore.
    // They must be set before the flags are cleared below, or both would come out as -1.
    m_MenuOverride = theApp.m_ShowMenu ? 1 : -1;
    m_ThumbOverride = theApp.m_ShowThumbnail ? 1 : -1;
    theApp.m_ShowMenu = 0;
    theApp.m_ShowThumbnail = 0;
    SetStatusText(PANE_FULLSCREEN, theApp.LoadText(3076));
}

void CMainDlg::LeaveFullScreen()
{
    showNormal();
    setMinimumSize(MinimumWindowSize());
    // A window that was maximized gets its normal rectangle first and is maximized after that, so
    // a later restore returns it to the old size.
    PlaceWindow(m_SavedMaximized ? m_SavedNormalRect : m_SavedRect, CanPlaceWindows());
    if (m_SavedMaximized)
        showMaximized();
    m_Windowed = 1;
    m_Slid = 0;
    if (m_MenuOverride)
        theApp.m_ShowMenu = m_MenuOverride > 0 ? 1 : 0;
    if (m_ThumbOverride)
        theApp.m_ShowThumbnail = m_ThumbOverride > 0 ? 1 : 0;
    SetStatusText(PANE_FULLSCREEN, theApp.LoadText(3075));
}

void CMainDlg::OnTimer100()
{
    if (m_Windowed)
        return;
    const RECT pane = m_StatusBar->PaneRect(PANE_FULLSCREEN);
    // Window geometry and QCursor::pos() are both in global coordinates. For a window 1080 pixels
    // high at the top of the screen and a pane height of 20, the zone covers rows 1060 to 1079.
    const RECT zone = SlideHotZone(ToRECT(geometry()), pane.bottom - pane.top);
    // An action comes only when the state has to change, so a cursor at rest causes no new layout
    // at each tick.
    switch (SlideAction(zone, ToPOINT(QCursor::pos()), m_Slid != 0)) {
    case SLIDE_SHOW:
        m_Slid = 1;
        Layout();
        break;
    case SLIDE_HIDE:
        m_Slid = 0;
        Layout();
        break;
    case SLIDE_NONE:
        break;
    }
}

void CMainDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_TimerId)
        OnTimer100();
    else
        QDialog::timerEvent(event);
}

// ---- Delete key ---------------------------------------------------------------------

bool CMainDlg::IsDeleteKeyTarget(const QWidget* focus) const
{
    // Delete acts only with the focus on a descendant of this window that does not edit text; a
    // text field needs the key for itself.
    if (!focus || focus == this || IsTextInput(focus))
        return false;
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

void CMainDlg::OnDeleteKey(const QWidget* focus)
{
    // With the focus in the strip the key deletes there; otherwise it goes to the active image
    // window.
    for (const QWidget* w = focus; w; w = w->parentWidget())
        if (w == &m_ThumbnailDlg) {
            m_ThumbnailDlg.OnDelete();
            return;
        }
    m_ImageDlg[theApp.m_ActiveCamera & 1].DeleteObjectAtCursor();
}

bool CMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A key event reaches the focus widget first; act then, once, and let the
    // key go on. Only the focus widget's events are looked at: a call that a
    // worker thread posts to the user-interface thread is handed over when it
    // is delivered, not before.
    if (watched == QApplication::focusWidget() && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && IsDeleteKeyTarget(static_cast<QWidget*>(watched)))
        OnDeleteKey(static_cast<QWidget*>(watched));
    return QDialog::eventFilter(watched, event);
}

// ---- window menu and About box --------------------------------------------------------

void CMainDlg::ShowWindowMenu(QPoint globalPos)
{
    const QString about = theApp.LoadText(1);
    if (about.isEmpty())
        return;
    QMenu menu(this);
    QAction* item = menu.addAction(about);
    // exec returns null when the menu is closed without a choice, and null never equals item.
    if (menu.exec(globalPos) == item)
        OnSysCommand(IDM_ABOUTBOX);
}

void CMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The window menu of this window: a right click on the window itself or
    // on a part of it without a meaning of its own for the right button (an
    // image window's surround, the strip, the panel's background, a label).
    // Parts whose right button acts (the picture, the panel's items, the
    // status bar's panes, the slide-show bar) or that have a menu of their
    // own (edit fields, scroll bars) take the event before it gets here.
    event->accept();
    ShowWindowMenu(event->globalPos());
}

void CMainDlg::OnSysCommand(int command)
{
    // Windows reserves the low four bits of a system command for its own use, so they are masked
    // off before the comparison.
    if ((command & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    }
}

// ---- placement and end ------------------------------------------------------------------

void CMainDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // RestorePlacement clears the flag, so later show events, such as those around full screen,
    // leave the window where it is.
    if (s_FirstShow)
        RestorePlacement();
}

void CMainDlg::RestorePlacement()
{
    const RECT current = ToRECT(geometry());
    const WINDOWSECTION stored = ReadWindowSection(theApp.m_IniPath, current);
    const QScreen* primary = QGuiApplication::primaryScreen();
    const RECT r = PlaceOnScreen(stored.Rect, current, theApp.m_Monitors,
                                 primary ? ToRECT(primary->geometry()) : current);
    // The stored rectangle is applied before maximizing, so that it becomes the size the window
    // returns to.
    PlaceWindow(r, CanPlaceWindows());
    raise();
    if (stored.Max)
        showMaximized();
    s_FirstShow = false;
}

void CMainDlg::PlaceWindow(const RECT& r, bool canPlace)
{
    // Where the compositor decides the position, the stored size is still applied.
    if (canPlace)
        setGeometry(ToQRect(r));
    else
        resize(ToQRect(r).size());
}

void CMainDlg::TakePlacementToStore(int32_t& maximized, RECT& rect)
{
    if (m_Windowed) {
        maximized = isMaximized() ? 1 : 0;
        rect = ToRECT(maximized ? normalGeometry() : geometry());
        return;
    }
    // Ending in full screen stores the placement from before it, not the rectangle that covers the
    // monitor. The overrides go back into the panel flags, so these hold the user's windowed
    // choices again.
    maximized = m_SavedMaximized;
    rect = m_SavedNormalRect;
    if (m_MenuOverride)
        theApp.m_ShowMenu = m_MenuOverride > 0 ? 1 : 0;
    if (m_ThumbOverride)
        theApp.m_ShowThumbnail = m_ThumbOverride > 0 ? 1 : 0;
}

void CMainDlg::OnDestroy()
{
    // The work is done once: a repeated call could take the placement from a window already hidden
    // and write it over the first.
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    if (m_TimerId) {
        killTimer(m_TimerId);
        m_TimerId = 0;
    }
    qApp->removeEventFilter(this);
    WINDOWSECTION section = {};
    TakePlacementToStore(section.Max, section.Rect);
    WriteWindowSection(theApp.m_IniPath, section);
    m_ControlDlg.OnDestroy();
    CloseModelessDialogs();
}

void CMainDlg::keyPressEvent(QKeyEvent* event)
{
    // QDialog would close on Escape; accepting the key here keeps the main window open.
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// QDialog's accept and reject end here, and so does closing the shown window, which makes this the
// one place to store the placement.
void CMainDlg::done(int result)
{
    // The placement is taken while the window is still shown.
    OnDestroy();
    QDialog::done(result);
}

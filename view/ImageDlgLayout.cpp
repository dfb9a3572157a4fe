// CImageDlg: zoom, scroll bars, picture layout and the transform between
// window points and image pixels. Everything here runs on the user-interface
// thread, but GetViewState and FrameSizeChanged, which the pipeline threads
// call.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

namespace {

// Showing a bar can only call for the other one after the first pass, so
// three passes always settle the layout.
constexpr int kLayoutPasses = 3;

RECT ToRECT(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The system's request code for a slider action.
int32_t ScrollCodeFor(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum:
        return SB_TOP;
    case QAbstractSlider::SliderToMaximum:
        return SB_BOTTOM;
    case QAbstractSlider::SliderMove:
        return SB_THUMBTRACK;
    default:
        return SB_ENDSCROLL;
    }
}

// Applies one bar's state; true when it was shown or hidden.
bool ApplyBar(QScrollBar* bar, const SCROLLBARSTATE& state)
{
    const QSignalBlocker blocker(bar);
    bar->setRange(0, state.Shown ? state.Total - state.Page : 0);
    bar->setPageStep(std::max(state.Page, 1));
    bar->setSingleStep(SCROLL_LINE_STEP);
    bar->setValue(state.Position);
    const bool changed = bar->isHidden() == state.Shown;
    bar->setVisible(state.Shown);
    return changed;
}

}  // namespace

// ---- sizes and the published view -------------------------------------------------

int32_t CImageDlg::ZoomPercent() const
{
    return UsableZoomPercent(theApp.m_Zoom[m_CameraIndex & 1]);
}

SIZE CImageDlg::DisplayImageSize() const
{
    // A capture start on the live-start worker remakes the rings meanwhile:
    // their size as published once made.
    SIZE size = {0, 0};
    m_Pipeline.DisplaySize(size.cx, size.cy);
    return size;
}

SIZE CImageDlg::LayoutImageSize() const
{
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (camera.m_CaptureMode.load() == CAPTURE_STOPPED)
        return {camera.m_SizeEH, camera.m_SizeEV};
    return DisplayImageSize();
}

int32_t CImageDlg::ScrollBarExtent() const
{
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
}

RECT CImageDlg::GetClientRect() const
{
    const int32_t barWidth = m_VBar->isHidden() ? 0 : ScrollBarExtent();
    const int32_t barHeight = m_HBar->isHidden() ? 0 : ScrollBarExtent();
    return {0, 0, std::max(width() - barWidth, 0), std::max(height() - barHeight, 0)};
}

RECT CImageDlg::GetPictureRect() const
{
    return ToRECT(m_Picture->geometry());
}

double CImageDlg::GetZoomFactor() const
{
    return ZoomFactor(ZoomPercent(), m_Picture->width(), DisplayImageSize().cx);
}

VIEWSTATE CImageDlg::CurrentView(const RECT& picture) const
{
    VIEWSTATE view = {};
    view.ZoomPercent = ZoomPercent();
    view.Zoom = GetZoomFactor();
    view.ScrollX = m_ScrollX;
    view.ScrollY = m_ScrollY;
    view.Picture = picture;
    view.Ratio = UsableRatio(m_Picture->devicePixelRatioF());
    return view;
}

void CImageDlg::PublishViewState()
{
    const VIEWSTATE view = CurrentView(GetPictureRect());
    std::lock_guard<std::mutex> lock(m_PaintLock);
    m_ViewState = view;
}

VIEWSTATE CImageDlg::GetViewState() const
{
    std::lock_guard<std::mutex> lock(m_PaintLock);
    return m_ViewState;
}

// ---- layout -------------------------------------------------------------------------

void CImageDlg::PlaceScrollBars()
{
    const int32_t extent = ScrollBarExtent();
    const bool h = !m_HBar->isHidden();
    const bool v = !m_VBar->isHidden();
    m_HBar->setGeometry(0, height() - extent, width() - (v ? extent : 0), extent);
    m_VBar->setGeometry(width() - extent, 0, extent, height() - (h ? extent : 0));
}

void CImageDlg::ClampOffsets()
{
    if (ZoomPercent() == ZOOM_FIT) {
        m_ScrollX = m_ScrollY = 0.0;
        return;
    }
    const SIZE image = LayoutImageSize();
    const double z = GetZoomFactor();
    m_ScrollX = ClampOffset(m_ScrollX, m_Picture->width(), z, image.cx);
    m_ScrollY = ClampOffset(m_ScrollY, m_Picture->height(), z, image.cy);
}

bool CImageDlg::ApplyScrollBars()
{
    bool changed = false;
    if (ZoomPercent() == ZOOM_FIT) {
        m_ScrollX = m_ScrollY = 0.0;
        changed |= ApplyBar(m_HBar, {false, 0, 0, 0});
        changed |= ApplyBar(m_VBar, {false, 0, 0, 0});
    } else {
        ClampOffsets();
        const SIZE image = LayoutImageSize();
        const double z = GetZoomFactor();
        changed |= ApplyBar(m_HBar, ScrollBarFor(m_Picture->width(), z, image.cx, m_ScrollX));
        changed |= ApplyBar(m_VBar, ScrollBarFor(m_Picture->height(), z, image.cy, m_ScrollY));
    }
    PlaceScrollBars();
    return changed;
}

bool CImageDlg::LayoutPass()
{
    const RECT client = GetClientRect();
    const SIZE image = LayoutImageSize();
    const SIZE picture = PictureSize(ZoomPercent(), client.right, client.bottom, image.cx, image.cy);
    // The control keeps its top-left corner.
    m_Picture->resize(picture.cx, picture.cy);
    return ApplyScrollBars();
}

void CImageDlg::LayoutPicture()
{
    if (m_LayingOut)
        return;
    m_LayingOut = true;
    // The bars the picture needs in the whole window: bars shown before
    // would otherwise keep themselves for want of the room they take.
    const SIZE image = LayoutImageSize();
    const SCROLLBARNEED need =
        ScrollBarsNeeded(ZoomPercent(), width(), height(), ScrollBarExtent(), image.cx, image.cy);
    m_HBar->setVisible(need.Horizontal);
    m_VBar->setVisible(need.Vertical);
    for (int pass = 0; pass < kLayoutPasses; ++pass) {
        if (!LayoutPass())
            break;
    }
    ClampOffsets();
    FinishScrollBarUpdate();
    m_LayingOut = false;
    ReportDisplaySize();
    m_Picture->update();
}

void CImageDlg::UpdateScrollBars()
{
    // A bar shown or hidden changes the client area: lay out again, once.
    if (ApplyScrollBars() && !m_LayingOut) {
        LayoutPicture();
        return;
    }
    FinishScrollBarUpdate();
}

void CImageDlg::FinishScrollBarUpdate()
{
    PublishViewState();
    // Shown at once also while no new frame comes (during a divider drag
    // too, as a new frame would be).
    RequestRecompose();
    if (!theApp.m_Design.Move) {
        // The picture is opaque: a repaint of the window leaves it out.
        update();
        InvalidatePicture();
    }
    RECT visible = {};
    theApp.UpdateNavigatorView(this, *GetVisibleRect(&visible));
    // What lies under a pointer that rests on the window has moved.
    if (m_PointerIn)
        ShowPixelReadout(m_Pointer);
}

RECT* CImageDlg::GetVisibleRect(RECT* rect) const
{
    if (!rect)
        return rect;
    const RECT client = GetClientRect();
    const SIZE image = DisplayImageSize();
    *rect = VisibleImageRect(CurrentView(GetPictureRect()), client.right, client.bottom, image.cx, image.cy);
    return rect;
}

void CImageDlg::InvalidatePicture()
{
    RepaintPicture();
    RequestRecompose();
}

void CImageDlg::RepaintPicture()
{
    if (m_Picture)
        m_Picture->update();
}

void CImageDlg::ReportDisplaySize()
{
    if (m_CameraIndex != 0)
        return;
    const SIZE size = DisplayImageSize();
    if (size.cx == m_ReportedSize.cx && size.cy == m_ReportedSize.cy)
        return;
    m_ReportedSize = size;
    if (theApp.m_pMainWnd)
        PostMessageW(theApp.m_pMainWnd, WM_CALIB_SET_VALUES);
}

// ---- window points and image pixels ---------------------------------------------------

int32_t CImageDlg::PointToImageD(POINT point, double* x, double* y, const RECT* picture)
{
    if (!m_Picture) {
        if (x)
            *x = 0.0;
        if (y)
            *y = 0.0;
        return 0;
    }
    if (ZoomPercent() == ZOOM_FIT)
        m_ScrollX = m_ScrollY = 0.0;
    const SIZE image = DisplayImageSize();
    return ::PointToImageD(CurrentView(picture ? *picture : GetPictureRect()), image.cx, image.cy, point, x, y);
}

int32_t CImageDlg::PointToImage(POINT point, int32_t* x, int32_t* y, const RECT* picture)
{
    double dx = 0.0;
    double dy = 0.0;
    const int32_t result = PointToImageD(point, &dx, &dy, picture);
    if (x)
        *x = int32_t(dx);
    if (y)
        *y = int32_t(dy);
    return result;
}

// ---- navigator and frame size --------------------------------------------------------

int32_t CImageDlg::SetNavigatorSource(int32_t force)
{
    if (!force && theApp.IsNavigatorSource(this))
        return 1;
    const int32_t slot = m_DisplaySlot.load();
    const CDibImage& display = m_DisplayImage[slot >= 0 && slot < RING_SLOT_COUNT ? slot : 0];
    RECT visible = {};
    GetVisibleRect(&visible);
    theApp.SetNavigatorSource(this, display.m_Width, display.m_Height, display.m_BitCount, visible, 1);
    // The new copy shows the window's picture at once, however it came (an
    // opened file, a composed picture, a stopped camera's last frame, a
    // live camera's newest); a live window's display thread renews it.
    ShowPictureInNavigator();
    return 1;
}

void CImageDlg::FollowStartInNavigator()
{
    // The navigator shows the active camera's window, the one the status
    // bar's camera pane names: the other window's start leaves it there.
    if ((m_CameraIndex & 1) == (theApp.m_ActiveCamera & 1))
        SetNavigatorSource(1);
    else
        RenewNavigator();
}

void CImageDlg::RenewNavigator()
{
    if (theApp.IsNavigatorSource(this))
        SetNavigatorSource(1);
}

int32_t CImageDlg::FrameSizeChanged(int32_t slot)
{
    if (slot < 0 || slot >= RING_SLOT_COUNT)
        return 1;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    const CDibImage& image = m_DisplayImage[slot];
    FRAMESIZEINPUT in = {};
    in.Kind = camera.m_Kind;
    in.SubSample = camera.m_SubSample;
    in.SlotWidth = image.m_Width;
    in.SlotHeight = image.m_Height;
    in.DefaultWidth = camera.GetDefaultWidth();
    in.DefaultHeight = camera.GetDefaultHeight();
    in.SupportsRoi = camera.SupportsRoi();
    in.BinningScaled = camera.IsBinningScaledKind();
    in.NeedSoftwareSubsample = camera.NeedSoftwareSubsample();
    return FrameSizeMismatch(in);
}

// ---- messages ----------------------------------------------------------------------------

void CImageDlg::ConnectScrollBar(QScrollBar* bar, bool horizontal)
{
    connect(bar, &QAbstractSlider::actionTriggered, this, [this, bar, horizontal](int action) {
        const int32_t code = ScrollCodeFor(action);
        const int32_t thumb = bar->sliderPosition();
        // The request starts from the position before the slider moved.
        if (horizontal)
            OnHScroll(code, thumb);
        else
            OnVScroll(code, thumb);
        bar->setSliderPosition(bar->value());
    });
}

void CImageDlg::OnScroll(QScrollBar* bar, double& offset, int32_t code, int32_t thumb)
{
    const int32_t position = ScrollPositionFor(code, bar->value(), thumb, bar->maximum());
    {
        const QSignalBlocker blocker(bar);
        bar->setValue(position);
    }
    offset = OffsetForPosition(position, GetZoomFactor());
    UpdateScrollBars();
}

void CImageDlg::OnHScroll(int32_t code, int32_t thumb)
{
    OnScroll(m_HBar, m_ScrollX, code, thumb);
}

void CImageDlg::OnVScroll(int32_t code, int32_t thumb)
{
    OnScroll(m_VBar, m_ScrollY, code, thumb);
}

void CImageDlg::OnMouseWheel(int32_t delta)
{
    const int32_t position = WheelPositionFor(m_VBar->value(), delta, m_VBar->maximum());
    {
        const QSignalBlocker blocker(m_VBar);
        m_VBar->setValue(position);
    }
    const double z = GetZoomFactor();
    m_ScrollY = OffsetForPosition(m_VBar->value(), z);
    m_ScrollX = OffsetForPosition(m_HBar->value(), z);
    UpdateScrollBars();
}

void CImageDlg::OnSize()
{
    if (m_Created)
        LayoutPicture();
}

void CImageDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    OnSize();
}

void CImageDlg::wheelEvent(QWheelEvent* event)
{
    // The picture lies at the window's origin: its points are the window's.
    const QPoint p = event->position().toPoint();
    m_Pointer = {p.x(), p.y()};
    m_PointerIn = true;
    OnMouseWheel(event->angleDelta().y());
    event->accept();
}

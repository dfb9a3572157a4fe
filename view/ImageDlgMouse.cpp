// CImageDlg: the mouse buttons and moves over the picture. A left click
// places points, pans a zoomed image and makes the window's camera the
// active one; the right button grabs objects, calibration handles, the
// target and profile lines, and ends what is being placed; a move drags what
// is held. Every change of the measurement workspace is made under the
// chain's lock, held exclusively; no message is sent while it is held.
#include "app/AppMessages.h"
#include "app/ZoomCycle.h"
#include "app/ZurazuzApp.h"
#include "view/ImageDlg.h"
#include "view/MouseRules.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

// Turns Qt mouse events into client points and routes them by state shared through theApp: the
// measure state, the profile state and the Drag fields of scale and target. A press or an armed
// tool sets that state, a move acts on the first one that applies, and a release normally clears
// it. Left releases place points, while right presses grab and right releases let go or finish.
// Values read under the measure chain's lock are copied out first, because the methods called next
// take that lock themselves. Profile lines have their own list lock plus one lock per entry.
CImageDlg::AskTextFunction CImageDlg::s_AskText;
// Both statics are fallbacks: a window's own m_AskText or m_CreateProfileWindow is used first when
// set. With neither factory set, a finished profile line simply gets no window.
CImageDlg::ProfileWindowFactory CImageDlg::s_CreateProfileWindow;

namespace {

constexpr int32_t kStatusPaneCamera = 4;
constexpr int32_t kStatusPaneZoom = 12;
// The value of m_Target.Drag while the target follows the pointer; -1 means it is not held.
constexpr int32_t kTargetDragged = 10;

POINT ClientPoint(const QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    return {p.x(), p.y()};
}

// While this holds, releases and double clicks in the picture become slide actions and neither
// place points nor finish objects.
bool SlideShowRunning()
{
    return theApp.m_Show.Direction != 0;
}

}  // namespace

// ---- Qt events ---------------------------------------------------------------------

void CImageDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(ClientPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDown(ClientPoint(event));
    event->accept();
}

void CImageDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(ClientPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonUp(ClientPoint(event));
    event->accept();
}

// Qt sends this in place of the second press, so a double click does not run the button-down
// handlers again and starts no pan or grab.
void CImageDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OnLButtonDblClk(ClientPoint(event));
    else if (event->button() == Qt::RightButton)
        OnRButtonDblClk(ClientPoint(event));
    event->accept();
}

void CImageDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // Over the picture the right button places and reshapes objects; the
    // surround has no use for it, and the main window's menu opens there.
    const QPoint p = event->pos();
    // Qt passes an event left unaccepted on to the parent widget.
    event->setAccepted(InPicture({p.x(), p.y()}));
}

void CImageDlg::mouseMoveEvent(QMouseEvent* event)
{
    // This resets the shape to the arrow or the splitter cursor first, so that a handle or pan
    // shape lasts only as long as the moves below keep setting it.
    OnSetCursor();
    // In a move event button() is always NoButton; the held buttons are found only in buttons().
    OnMouseMove(ClientPoint(event), (event->buttons() & Qt::LeftButton) != 0);
    event->accept();
}

void CImageDlg::leaveEvent(QEvent* event)
{
    PointerLeft();
    QWidget::leaveEvent(event);
}

// ---- small helpers ----------------------------------------------------------------------

bool CImageDlg::InPicture(POINT point) const
{
    const RECT r = GetPictureRect();
    // The right and bottom edges are exclusive: with left 0 and right 640, x = 639 is inside and
    // 640 is not.
    return point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom;
}

// Measurement objects take this fractional position; profile lines, calibration handles and the
// target use the whole pixels of ImagePointInt.
DPOINT CImageDlg::ImagePoint(POINT point)
{
    DPOINT p = {};
    PointToImageD(point, &p.x, &p.y);
    return p;
}

POINT CImageDlg::ImagePointInt(POINT point)
{
    int32_t x = 0, y = 0;
    PointToImage(point, &x, &y);
    return {x, y};
}

void CImageDlg::SetCursorShape(Qt::CursorShape shape)
{
    m_CursorShape = shape;
    setCursor(shape);
}

int32_t CImageDlg::HitTestCamera() const
{
    // With measurements linked, the hit test gets -1 in place of this window's camera index.
    return theApp.m_LinkFlags[LINK_MEASURE] ? -1 : m_CameraIndex;
}

void CImageDlg::SendStatusText(int32_t pane, const QString& text)
{
    // The pointer leads into the caller's QString, often a temporary, so this message must be sent
    // and not posted.
    SendMessageW(theApp.m_pMainWnd, WM_SET_STATUS_TEXT, WPARAM(pane), LPARAM(text.utf16()));
}

void CImageDlg::SendRedrawMain()
{
    SendMessageW(theApp.m_pMainWnd, WM_REDRAW_MAIN);
}

bool CImageDlg::OnSetCursor()
{
    if (theApp.m_Design.Move) {
        SetCursorShape(theApp.m_Design.Flg ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        return true;
    }
    SetCursorShape(Qt::ArrowCursor);
    return false;
}

// ---- left button -------------------------------------------------------------------------

void CImageDlg::OnLButtonDown(POINT point)
{
    if (InPicture(point)) {
        // Only a zoomed picture can be panned. The anchor is the pointer in image units less the
        // current scroll, so PanTo gets the new scroll by subtracting it from the later pointer
        // position.
        if (ZoomPercent() != ZOOM_FIT) {
            const double z = GetZoomFactor();
            m_Panning = 1;
            m_PanAnchorX = point.x / z - m_ScrollX;
            m_PanAnchorY = point.y / z - m_ScrollY;
            SetCursorShape(Qt::ClosedHandCursor);
        }
        // A press in the picture ends colour picking and keeps the colour stored by the last move.
        // The lock ends with this block, ahead of the messages below.
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        if (theApp.m_MeasureState == 3)
            theApp.m_MeasureState = 0;
    }
    // Compared before m_ActiveCamera is assigned, so the zoom pane and the main window are
    // refreshed only when the click switches cameras. Clicks on the surround switch too.
    if (theApp.m_ActiveCamera != m_CameraIndex) {
        SendStatusText(kStatusPaneZoom, ZoomText(theApp.m_Zoom[m_CameraIndex & 1]));
        SendRedrawMain();
    }
    theApp.m_ActiveCamera = m_CameraIndex;
    SendStatusText(kStatusPaneCamera, QString("Cam%1").arg(m_CameraIndex + 1));
    SetNavigatorSource(0);
    setFocus(Qt::MouseFocusReason);
}

void CImageDlg::OnLButtonUp(POINT point)
{
    // Cleared before the picture test, so that a release on the surround also ends the pan.
    m_Panning = 0;
    if (!InPicture(point))
        return;
    if (SlideShowRunning()) {
        // Click is indexed by gesture: 0 left release, 1 right release, 2 left double click, 3
        // right double click.
        SlideMouseAction(theApp.m_Show.Click[0]);
        return;
    }
    // AddMeasurePoint returns without a change when no object is being placed or edited, so a
    // plain click or the end of a pan may reach it.
    if (theApp.m_ProfileState == 1)
        PlaceProfilePoint(point);
    else
        AddMeasurePoint(point);
}

// Qt delivers a release both before and after the double click, so the single-click action also
// runs around this one while the show goes on.
void CImageDlg::OnLButtonDblClk(POINT point)
{
    if (InPicture(point) && SlideShowRunning())
        SlideMouseAction(theApp.m_Show.Click[2]);
}

void CImageDlg::OnRButtonDblClk(POINT point)
{
    if (InPicture(point) && SlideShowRunning())
        SlideMouseAction(theApp.m_Show.Click[3]);
}

// ---- profile lines ------------------------------------------------------------------------

void CImageDlg::PlaceProfilePoint(POINT point)
{
    const POINT q = ImagePointInt(point);
    const int32_t index = theApp.m_ProfileIndex;
    // A point index of -1 means no end is placed yet. The first click gives end 0 and stores x0,
    // y0, leaving the index at 1; the second gives end 1, stores x1, y1 and completes the line.
    const int32_t end = theApp.m_ProfilePoint < 0 ? 0 : theApp.m_ProfilePoint;
    bool complete = false;
    {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        PROFILEENTRY* entry = theApp.m_ProfileList.At(index);
        if (entry) {
            std::lock_guard lock(entry->Lock);
            (end == 0 ? entry->x0 : entry->x1) = q.x;
            (end == 0 ? entry->y0 : entry->y1) = q.y;
        }
        // A missing entry also counts as complete, so that placing ends instead of waiting for a
        // second click.
        complete = !entry || end >= 1;
    }
    theApp.m_ProfilePoint = end + 1;
    if (!complete)
        return;
    const ProfileWindowFactory& create = m_CreateProfileWindow ? m_CreateProfileWindow : s_CreateProfileWindow;
    // The factory runs with no lock held. The entry is therefore looked up again afterwards, as
    // the list may have changed meanwhile.
    QWidget* window = create && index >= 0 ? create(this, index) : nullptr;
    if (window) {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        if (PROFILEENTRY* entry = theApp.m_ProfileList.At(index))
            entry->Window = window;
    }
    theApp.m_ProfileState = 0;
    theApp.m_ProfileIndex = -1;
    theApp.m_ProfilePoint = -1;
    SendRedrawMain();
}

bool CImageDlg::GrabProfileLine(POINT q)
{
    std::shared_lock list(theApp.m_ProfileList.m_Lock);
    const int32_t count = theApp.m_ProfileList.Count();
    for (int32_t i = 0; i < count; ++i) {
        PROFILEENTRY* entry = theApp.m_ProfileList.At(i);
        std::lock_guard lock(entry->Lock);
        // A line with a negative coordinate at either end cannot be grabbed.
        if (entry->x1 < 0 || entry->y1 < 0 || entry->x0 < 0 || entry->y0 < 0)
            continue;
        // The first line in list order that is hit wins. A result of 0 or 1 is that end, 2 the
        // whole line, and a negative one a miss.
        const int32_t grab = ProfileGrabAt({entry->x0, entry->y0}, {entry->x1, entry->y1}, q);
        if (grab < 0)
            continue;
        theApp.m_ProfileIndex = i;
        theApp.m_ProfilePoint = grab;
        theApp.m_ProfileState = 2;
        // The grab point and both ends are kept as they were at the press, so each move is
        // computed from the start and not from the previous move.
        theApp.m_ProfileGrab[0] = q.x;
        theApp.m_ProfileGrab[1] = q.y;
        const double ends[4] = {double(entry->x0), double(entry->y0), double(entry->x1), double(entry->y1)};
        std::copy(ends, ends + 4, theApp.m_ProfileGrabEnds);
        SetCursorShape(Qt::SizeAllCursor);
        return true;
    }
    return false;
}

void CImageDlg::MoveProfileLine(POINT q)
{
    std::shared_lock list(theApp.m_ProfileList.m_Lock);
    PROFILEENTRY* entry = theApp.m_ProfileList.At(theApp.m_ProfileIndex);
    if (!entry)
        return;
    std::lock_guard lock(entry->Lock);
    // This also runs while a line is being placed: before the first click the index is -1 and
    // nothing moves, after it the index is 1 and the second end follows the pointer.
    const int32_t end = theApp.m_ProfilePoint;
    if (end == 0 || end == 1) {
        (end == 0 ? entry->x0 : entry->x1) = q.x;
        (end == 0 ? entry->y0 : entry->y1) = q.y;
    } else if (end == 2) {
        // Ends (10,20) and (50,20) grabbed at (30,20) with the pointer now at (35,22) give dx 5
        // and dy 2, so the line becomes (15,22) to (55,22).
        const double dx = q.x - theApp.m_ProfileGrab[0];
        const double dy = q.y - theApp.m_ProfileGrab[1];
        const double* at = theApp.m_ProfileGrabEnds;
        entry->x0 = int32_t(at[0] + dx);
        entry->y0 = int32_t(at[1] + dy);
        entry->x1 = int32_t(at[2] + dx);
        entry->y1 = int32_t(at[3] + dy);
    }
}

// Applies the same test as GrabProfileLine but leaves the profile state as it is.
bool CImageDlg::ProfileLineNear(POINT q)
{
    std::shared_lock list(theApp.m_ProfileList.m_Lock);
    const int32_t count = theApp.m_ProfileList.Count();
    for (int32_t i = 0; i < count; ++i) {
        PROFILEENTRY* entry = theApp.m_ProfileList.At(i);
        std::lock_guard lock(entry->Lock);
        if (entry->x0 >= 0 && entry->y0 >= 0 && entry->x1 >= 0 && entry->y1 >= 0 &&
            ProfileGrabAt({entry->x0, entry->y0}, {entry->x1, entry->y1}, q) >= 0)
            return true;
    }
    return false;
}

// ---- right button -----------------------------------------------------------------------

void CImageDlg::OnRButtonDown(POINT point)
{
    if (!InPicture(point))
        return;
    const DPOINT p = ImagePoint(point);
    const POINT q = ImagePointInt(point);
    bool hit = false;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        CMeasureBase* object = theApp.m_MeasureChain.HitTest(p.x, p.y, 10, HitTestCamera());
        // An object being placed is not yet in the chain and m_ActiveMeasure points to it, so a
        // press must not replace that pointer in state 1.
        if (object && theApp.m_MeasureState != 1) {
            theApp.m_ActiveMeasure = object;
            theApp.m_MeasureState = 2;
            SetHandleCursor(object, p);
            hit = true;
        }
    }
    // Called after the block above has released the chain's lock, because this method takes it
    // again. An object that was hit rules out calibration handles and profile lines, but not the
    // target.
    GrabCalibrationOrTarget(q, !hit);
}

void CImageDlg::GrabCalibrationOrTarget(POINT q, bool takeCalibration)
{
    bool grabbed = false;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        SCALEOPTIONS& options = theApp.m_Scale;
        SCALEPARAM* scale = SelectScale(theApp.m_ScaleChain, options.Select);
        if (takeCalibration && scale && (options.ShowCAL || options.ShowScale)) {
            // The offset starts from the stored grab and is written back only when a handle is
            // hit.
            POINT offset = scale->Grab;
            const int32_t handle = CalibrationHandleAt(*scale, options.ShowCAL, options.ShowScale, q, &offset);
            if (handle >= 0) {
                options.Drag = handle;
                scale->Grab = offset;
                SetCursorShape(Qt::SizeAllCursor);
                grabbed = true;
            }
        }
    }
    // Runs between the two locked blocks, so the chain's lock and the profile list's lock are not
    // nested. The state test keeps a line that is being placed from being replaced.
    if (takeCalibration && !grabbed && theApp.m_ProfileState == 0)
        GrabProfileLine(q);
    // The target is tested even if something else was grabbed; OnMouseMove then moves the object,
    // handle or profile line in preference to it.
    bool target = false;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        TARGETOPTIONS& t = theApp.m_Target;
        if ((t.ShowCircle || t.ShowCrossLine) && InHandleBox(t.Pos, q)) {
            t.Drag = kTargetDragged;
            SetCursorShape(Qt::SizeAllCursor);
            target = true;
        }
    }
    if (target)
        InvalidatePicture();
}

void CImageDlg::OnRButtonUp(POINT point)
{
    // The whole picture is shown at fit, so any scroll left from an earlier zoom is dropped, even
    // for a release on the surround.
    if (ZoomPercent() == ZOOM_FIT)
        m_ScrollX = m_ScrollY = 0.0;
    if (!InPicture(point))
        return;
    if (SlideShowRunning()) {
        SlideMouseAction(theApp.m_Show.Click[1]);
        return;
    }
    int32_t state = 0;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        // The state is copied because FinishMeasure takes the lock itself and can be called only
        // after this block.
        state = theApp.m_MeasureState;
        if (state == 2)
            EndEditingLocked();
        theApp.m_Scale.Drag = -1;
        theApp.m_Target.Drag = -1;
    }
    if (state == 1)
        FinishMeasure();
    // Only a drag ends here; a line still being placed (state 1) survives a right click.
    if (theApp.m_ProfileState == 2) {
        theApp.m_ProfileState = 0;
        theApp.m_ProfileIndex = -1;
        theApp.m_ProfilePoint = -1;
    }
}

// ---- moves -----------------------------------------------------------------------------

void CImageDlg::OnMouseMove(POINT point, bool leftDown)
{
    ShowPixelInfo(point);
    if (theApp.m_Design.Move) {
        if (leftDown) {
            SetCursorShape(theApp.m_Design.Flg ? Qt::SizeHorCursor : Qt::SizeVerCursor);
            PostMessageW(theApp.m_pMainWnd, WM_MOVE_SPLITTER);
        } else {
            // A move without the left button means the drag is over, even if this window saw no
            // release.
            theApp.m_Design.Move = 0;
        }
    }
    int32_t state = 0;
    bool hasObject = false;
    {
        // The active object's kind is read under the lock, since the object could otherwise be
        // freed meanwhile. The copied state may be out of date once the lock is gone, so
        // TrackNewObjectPoint and DragObjectPoint check it again.
        std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
        state = theApp.m_MeasureState;
        hasObject = theApp.m_ActiveMeasure != nullptr;
        if (state == 1)
            SetCursorShape(hasObject && theApp.m_ActiveMeasure->m_Kind == MK_TEXT ? Qt::IBeamCursor : Qt::CrossCursor);
    }
    if (!InPicture(point))
        return;
    const POINT q = ImagePointInt(point);
    if (state == 3) {
        PickCounterColor(q);
    } else if ((state == 1 || state == 2) && hasObject) {
        if (state == 1)
            TrackNewObjectPoint(point);
        else
            DragObjectPoint(point);
        ShowHoverCursors(q);
    } else {
        int32_t calibrationHandle = -1;
        int32_t targetDrag = -1;
        bool chainHasObjects = false;
        {
            // Copied out under a shared lock that must end before DragCalibration or the target
            // branch takes the same lock exclusively.
            std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
            calibrationHandle = theApp.m_Scale.Drag;
            targetDrag = theApp.m_Target.Drag;
            chainHasObjects = theApp.m_MeasureChain.m_Head != nullptr;
        }
        if (calibrationHandle >= 0) {
            DragCalibration(q);
        } else if (theApp.m_ProfileState != 0) {
            MoveProfileLine(q);
            SetCursorShape(Qt::SizeAllCursor);
        } else if (m_Panning) {
            PanTo(point);
            // Returning here keeps m_Panning set and the closed hand showing; the other branches
            // run on to the end, where the pan is cancelled.
            return;
        } else if (targetDrag == kTargetDragged) {
            {
                std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
                theApp.m_Target.Pos = q;
            }
            InvalidatePicture();
        } else if (chainHasObjects) {
            UpdateHoverCursor(point);
        }
        ShowHoverCursors(q);
    }
    m_Panning = 0;
}

void CImageDlg::PanTo(POINT point)
{
    const double z = GetZoomFactor();
    const SIZE image = DisplayImageSize();
    const RECT picture = GetPictureRect();
    // At zoom factor 2 with scroll 30, a press at 100 gives the anchor 50 - 30 = 20; moving to 140
    // gives 70 - 20 = 50, so 40 screen pixels shift the scroll by 20 image pixels before clamping.
    m_ScrollY = ClampOffset(point.y / z - m_PanAnchorY, picture.bottom - picture.top, z, image.cy);
    m_ScrollX = ClampOffset(point.x / z - m_PanAnchorX, picture.right - picture.left, z, image.cx);
    UpdateScrollBars();
    SetCursorShape(Qt::ClosedHandCursor);
}

void CImageDlg::DragCalibration(POINT q)
{
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        // The scale is selected again under this lock, since the selection may have changed after
        // the press; with none selected nothing is moved.
        if (SCALEPARAM* scale = SelectScale(theApp.m_ScaleChain, theApp.m_Scale.Select))
            DragCalibrationHandle(*scale, theApp.m_Scale.Drag, q);
    }
    InvalidatePicture();
}

void CImageDlg::PickCounterColor(POINT q)
{
    // The slot is read once and clamped, so a negative value uses slot 0 and the index stays
    // within the ring.
    const int32_t slot = std::clamp(m_DisplaySlot.load(), 0, RING_SLOT_COUNT - 1);
    COLORREF color = 0;
    {
        // The reader lives until the end of this block, and the pixel is read within it. The
        // chain's lock is taken only afterwards.
        CSlotReader reader(m_SlotReaders, slot);
        const CDibImage& image = m_DisplayImage[slot];
        // An empty image, a point outside it or another bit depth leaves the colour black.
        if (!image.IsEmpty() && q.x >= 0 && q.y >= 0 && q.x < image.m_Width && q.y < image.m_Height) {
            const uint8_t* row = image.PictureRow(q.y);
            if (image.m_BitCount == 8) {
                color = RGB(row[q.x], row[q.x], row[q.x]);
            } else if (image.m_BitCount == 16) {
                // The shift brings 0 to 1023 down to 0 to 255: 514 becomes 128.
                const uint8_t grey = uint8_t(reinterpret_cast<const uint16_t*>(row)[q.x] >> 2);
                color = RGB(grey, grey, grey);
            } else if (image.m_BitCount == 24) {
                // The bytes are stored blue, green, red, so they are passed to RGB in reverse.
                const uint8_t* bgr = row + q.x * 3;
                color = RGB(bgr[2], bgr[1], bgr[0]);
            }
        }
    }
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_Counter.Color = int32_t(color);
    }
    SetCursorShape(Qt::CrossCursor);
}

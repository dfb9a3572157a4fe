// CImageDlg: what the cursor shows over the picture. The status bar gets
// the cursor's image position, the pixel value under it and a hint of what
// the buttons do; the cursor turns into a sizing arrow over the handles of
// objects, calibrations, the target and profile lines.
#include "app/ZurazuzApp.h"
#include "view/ImageDlg.h"
#include "view/MouseRules.h"

#include <QScrollBar>
#include <mutex>
#include <shared_mutex>

namespace {

constexpr int32_t kStatusPaneHint = 0;
constexpr int32_t kStatusPaneValue = 9;
constexpr int32_t kStatusPaneX = 10;
constexpr int32_t kStatusPaneY = 11;

Qt::CursorShape ArrowShape(SIZEARROW arrow)
{
    switch (arrow) {
    case SIZEARROW::NESW:
        return Qt::SizeBDiagCursor;
    case SIZEARROW::NS:
        return Qt::SizeVerCursor;
    case SIZEARROW::NWSE:
        return Qt::SizeFDiagCursor;
    default:
        return Qt::SizeHorCursor;
    }
}

}  // namespace

// ---- cursors --------------------------------------------------------------------------------

void CImageDlg::SetDirectionCursor(DPOINT from, DPOINT to)
{
    const SIZEARROW arrow = DirectionArrow(from, to);
    if (arrow != SIZEARROW::None)
        SetCursorShape(ArrowShape(arrow));
}

void CImageDlg::SetHandleCursor(const CMeasureBase* object, DPOINT p)
{
    if (!object)
        return;
    const int32_t h = object->m_GrabbedPoint;
    switch (object->m_Kind) {
    case MK_CIRCLE:
    case MK_AREACIRCLE:
        if (h == 1) {
            SetDirectionCursor(object->Point(3), p);
            return;
        }
        break;
    case MK_TWOCIRCLE:
        if (h == 1 || h == 3)
            SetDirectionCursor(object->Point(h == 1 ? 6 : 8), p);
        else if (h == 0 || h == 2)
            SetCursorShape(Qt::SizeAllCursor);
        return;
    default:
        break;
    }
    SetCursorShape(Qt::SizeAllCursor);
}

void CImageDlg::UpdateHoverCursor(POINT point)
{
    const DPOINT p = ImagePoint(point);
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    if (const CMeasureBase* object = theApp.m_MeasureChain.HitTest(p.x, p.y, 10, HitTestCamera()))
        SetHandleCursor(object, p);
}

void CImageDlg::ShowHoverCursors(POINT q)
{
    const bool still = IsStillOrStopped(theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode);
    bool calibrationShown = false, targetShown = false, over = false;
    {
        std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
        const SCALEOPTIONS& options = theApp.m_Scale;
        calibrationShown = options.ShowCAL || options.ShowScale;
        const SCALEPARAM* scale = theApp.m_ScaleChain.m_Head;
        for (int32_t i = 0; scale && scale->Next && i < options.Select; ++i)
            scale = scale->Next;
        if (calibrationShown && scale)
            over = CalibrationHandleAt(*scale, options.ShowCAL, options.ShowScale && options.Drag < 0, q, nullptr) >= 0;
        const TARGETOPTIONS& target = theApp.m_Target;
        targetShown = target.ShowCircle || target.ShowCrossLine;
        over = over || (targetShown && InHandleBox(target.Pos, q));
    }
    bool profiles = false;
    {
        std::shared_lock list(theApp.m_ProfileList.m_Lock);
        profiles = theApp.m_ProfileList.Count() > 0;
    }
    over = over || (profiles && ProfileLineNear(q));
    if (over)
        SetCursorShape(Qt::SizeAllCursor);
    if (still && (calibrationShown || targetShown || profiles))
        InvalidatePicture();
    if (still && profiles) {
        const auto lock = m_Still.Lock();
        UpdateProfiles(&m_Still.Image(lock), 0);
    }
}

// ---- status bar --------------------------------------------------------------------------

int32_t CImageDlg::PixelValue(int32_t column, int32_t row, bool* known)
{
    *known = false;
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    const int32_t slot = std::clamp(m_DisplaySlot.load(), 0, RING_SLOT_COUNT - 1);
    CSlotReader reader(m_SlotReaders, slot);
    const CDibImage& display = m_DisplayImage[slot];
    const int32_t color = camera.m_Color;
    if (color == 0 || color == 2) {
        if (display.IsEmpty() || column >= display.m_Width || row >= display.m_Height)
            return 0;
        const uint8_t* line = display.PictureRow(row);
        *known = display.m_BitCount == 8 || display.m_BitCount >= 24;
        if (display.m_BitCount == 8)
            return line[column];
        const uint8_t* bgr = line + column * display.BytesPerPixel();
        return (59 * bgr[1] + 30 * bgr[2] + 11 * bgr[0]) / 100;
    }
    if (color != 1)
        return 0;
    const CDibImage& data = m_DataImage[slot];
    if (data.IsEmpty() || data.m_BitCount != 16 || column >= data.m_Width || row >= data.m_Height)
        return 0;
    *known = true;
    const int32_t sample = reinterpret_cast<const uint16_t*>(data.PictureRow(row))[column];
    const bool live = camera.IsJ5Kind() && camera.m_CaptureMode != CAPTURE_STILL;
    return live ? sample >> ReadoutShift(camera.GetSensorBitDepth()) : sample;
}

void CImageDlg::ShowPixelReadout(POINT point)
{
    const double z = GetZoomFactor();
    const double x = point.x / z - m_ScrollX;
    const double y = point.y / z - m_ScrollY;
    const SIZE image = DisplayImageSize();
    // Off the picture (beside it, under a bar, or past the image) there is
    // no pixel to show.
    if (!InPicture(point) || !(x >= 0 && x < image.cx && y >= 0 && y < image.cy)) {
        ClearPixelReadout();
        return;
    }
    bool known = false;
    const int32_t value = PixelValue(int32_t(x), int32_t(y), &known);
    SendStatusText(kStatusPaneX, QString::asprintf("%.1f", x));
    SendStatusText(kStatusPaneY, QString::asprintf("%.1f", y));
    SendStatusText(kStatusPaneValue, known ? QString::number(value) : QString());
}

void CImageDlg::ClearPixelReadout()
{
    for (int32_t pane : {kStatusPaneValue, kStatusPaneX, kStatusPaneY})
        SendStatusText(pane, QString());
}

void CImageDlg::PointerLeft()
{
    if (!m_PointerIn)
        return;
    m_PointerIn = false;
    ClearPixelReadout();
}

void CImageDlg::ShowPixelInfo(POINT point)
{
    m_Pointer = point;
    m_PointerIn = true;
    ShowPixelReadout(point);
    int32_t state = 0;
    bool chainHasObjects = false;
    MEASUREKIND kind = -1;
    {
        std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
        state = theApp.m_MeasureState;
        chainHasObjects = theApp.m_MeasureChain.m_Head != nullptr;
        if (theApp.m_ActiveMeasure)
            kind = theApp.m_ActiveMeasure->m_Kind;
    }
    const bool scrollBar = !m_HBar->isHidden() || !m_VBar->isHidden();
    const HINTIDS ids = HintIds(state, scrollBar, ZoomPercent(), chainHasObjects, kind);
    QString hint;
    for (uint32_t id : {ids.Left, ids.Right})
        if (id)
            hint += theApp.LoadText(id);
    SendStatusText(kStatusPaneHint, hint);
}

// CImageDlg: placing, finishing, reshaping and deleting measurement objects
// with the mouse. Every change of an object, of the object being placed and
// of the editing state is made under the chain's lock held exclusively, so
// that no painter holds an object while it changes or is freed. The text
// dialog and the messages to the main window run with the lock released.
#include "app/ZurazuzApp.h"
#include "measure/CountPoints.h"
#include "measure/DrawText.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureGeometry.h"
#include "view/ImageDlg.h"

#include <QCursor>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

constexpr int32_t TEXT_CAPACITY = int32_t(sizeof(CDrawText::m_Text) / sizeof(char16_t));

// The points a kind takes before it is finished by a click; 0 for the kinds
// that the right button ends.
int32_t PointsTaken(MEASUREKIND kind)
{
    switch (kind) {
    case MK_LINE:
    case MK_SCALE:
        return 2;
    case MK_CIRCLE:
    case MK_AREACIRCLE:
    case MK_AREARECT:
    case MK_AREARHOMBUS:
    case MK_ANGLETRIGONE:
        return 3;
    case MK_ANGLETWOLINE:
        return 4;
    case MK_TWOCIRCLE:
        return 6;
    case MK_CROSSLINE:
    case MK_TEXT:
        return 1;
    default:
        return 0;
    }
}

// The kinds whose values follow the floating point while they are placed.
bool CalculatedWhilePlaced(MEASUREKIND kind)
{
    switch (kind) {
    case MK_LINE:
    case MK_CIRCLE:
    case MK_AREACIRCLE:
    case MK_VERTICAL:
    case MK_CONTLINE:
    case MK_TWOCIRCLE:
    case MK_AREARECT:
    case MK_AREARHOMBUS:
    case MK_ANGLETRIGONE:
    case MK_ANGLETWOLINE:
        return true;
    default:
        return false;
    }
}

MEASURESTYLES Styles()
{
    return {&theApp.m_MeasureStyle, &theApp.m_CrossLineStyle, &theApp.m_CounterStyle};
}

// The radius handle of a circle: (r, r) with r the distance from centre.
DPOINT RadiusPoint(DPOINT centre, DPOINT p)
{
    const double r = PointDistance(centre, p);
    return {r, r};
}

// A label position and its hand-placed flag, the arrays grown first.
void SetLabel(CMeasureBase& object, int32_t i, DPOINT p, int32_t flag)
{
    if (object.m_Points2.Reserve(i))
        object.m_Points2[i] = p;
    if (object.m_PointInts.Reserve(i))
        object.m_PointInts[i] = flag;
}

void SetLabelFlag(CMeasureBase& object, int32_t i, int32_t flag)
{
    if (object.m_PointInts.Reserve(i))
        object.m_PointInts[i] = flag;
}

// The effect of P on handle h of the kinds of the drag table; false for the
// kinds without a calculation.
bool MoveHandle(CMeasureBase& o, int32_t h, DPOINT p)
{
    switch (o.m_Kind) {
    case MK_LINE:
        o.SetPoint(h == 2 ? 2 : h, p);
        if (h != 2)
            o.SetPoint(2, MidPoint(o.Point(0), o.Point(1)));
        return true;
    case MK_CIRCLE:
    case MK_AREACIRCLE:
        if (h == 0)
            o.SetPoint(3, p);
        else if (h == 1)
            o.SetPoint(4, RadiusPoint(o.Point(3), p));
        return true;
    case MK_VERTICAL:
        if (o.m_SubIndex)
            SetLabel(o, h, p, 1);
        else {
            o.SetPoint(h, p);
            SetLabelFlag(o, h, 0);
        }
        return true;
    case MK_CONTLINE:
        if (o.m_SubIndex)
            SetLabel(o, h, p, 1);
        else {
            o.SetPoint(h, p);
            SetLabelFlag(o, h, 0);
            SetLabelFlag(o, h + 1, 0);
        }
        return true;
    case MK_TWOCIRCLE:
        if (h == 0 || h == 2)
            o.SetPoint(h == 0 ? 6 : 8, p);
        else if (h == 1 || h == 3)
            o.SetPoint(h == 1 ? 7 : 9, RadiusPoint(o.Point(h == 1 ? 6 : 8), p));
        return true;
    case MK_AREALINE:
        o.SetPoint(h, p);
        SetLabelFlag(o, 0, h == o.m_PointCount ? 1 : 0);
        return true;
    case MK_AREARECT:
    case MK_AREARHOMBUS:
        o.SetPoint(h, p);
        if (h != 3) {
            // A rectangle of two corners has no P2: its label sits between
            // the two.
            const int32_t opposite = o.m_Kind == MK_AREARECT && o.m_PointCount == 2 ? 1 : 2;
            o.SetPoint(3, MidPoint(o.Point(0), o.Point(opposite)));
        }
        return true;
    case MK_ANGLETWOLINE:
        o.SetPoint(h, p);
        if (h != 7) {
            DPOINT mean = {};
            for (int32_t i = 0; i < 4; ++i) {
                mean.x += o.Point(i).x / 4;
                mean.y += o.Point(i).y / 4;
            }
            o.SetPoint(7, mean);
        }
        return true;
    case MK_ANGLETRIGONE:
    case MK_COUNTPOINTS:
        o.SetPoint(h, p);
        return true;
    case MK_SCALE:
        if (h == 2) {
            const DPOINT old = o.Point(2);
            for (int32_t i = 0; i < 2; ++i)
                o.SetPoint(i, {o.Point(i).x + p.x - old.x, o.Point(i).y + p.y - old.y});
            o.SetPoint(2, p);
        } else {
            o.SetPoint(h, p);
            o.SetPoint(2, MidPoint(o.Point(0), o.Point(1)));
        }
        return false;
    default:  // cross line, text
        o.SetPoint(h, p);
        return false;
    }
}

}  // namespace

void CImageDlg::EndEditingLocked()
{
    theApp.m_ActiveMeasure = nullptr;
    theApp.m_MeasureState = 0;
}

// ---- placing ---------------------------------------------------------------------------

void CImageDlg::TrackNewObjectPoint(POINT point)
{
    const DPOINT p = ImagePoint(point);
    const SIZE image = DisplayImageSize();
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        CMeasureBase* object = theApp.m_ActiveMeasure;
        if (!object || theApp.m_MeasureState != 1)
            return;
        object->SetPoint(object->m_PointCount, p);
        object->m_CameraIndex = m_CameraIndex;
        if (CalculatedWhilePlaced(object->m_Kind))
            object->Calculate(image.cx, image.cy);
    }
    InvalidatePicture();
}

void CImageDlg::AddMeasurePoint(POINT point)
{
    // The floating point first goes where the click is, as a move there
    // would take it (a tap or a pen gives no move before its click), so
    // what follows it while placing (a line's label) is where it belongs.
    TrackNewObjectPoint(point);
    const DPOINT p = ImagePoint(point);
    bool redraw = false, askText = false;
    CMeasureBase* object = nullptr;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        object = theApp.m_ActiveMeasure;
        const int32_t state = theApp.m_MeasureState;
        if (!object || (state != 1 && state != 2) || (state == 2 && object->m_Kind != MK_TEXT))
            return;
        object->m_CameraIndex = m_CameraIndex;
        AddPointLocked(*object, p, redraw, askText);
    }
    if (askText) {
        AskTextAndFinish(object);
        redraw = true;
    }
    if (redraw)
        SendRedrawMain();
    InvalidatePicture();
}

void CImageDlg::AddPointLocked(CMeasureBase& object, DPOINT p, bool& redraw, bool& askText)
{
    const int32_t taken = PointsTaken(object.m_Kind);
    if (object.m_Kind == MK_TEXT) {
        if (theApp.m_MeasureState == 1) {
            object.SetPoint(0, p);
            object.m_PointCount = 1;
        }
        askText = true;
        return;
    }
    // The click fixes the floating point where the click is.
    object.SetPoint(object.m_PointCount, p);
    ++object.m_PointCount;
    if (taken == 0) {
        // Open kinds: the next floating point starts at the click.
        object.m_Selected.Reserve(object.m_PointCount);
        object.SetPoint(object.m_PointCount, p);
        return;
    }
    if (object.m_PointCount < taken) {
        object.SetPoint(object.m_PointCount, p);
        return;
    }
    const SIZE image = DisplayImageSize();
    redraw = true;
    switch (object.m_Kind) {
    case MK_CROSSLINE:
        theApp.m_MeasureChain.Add(&object);
        break;
    case MK_SCALE:
        object.SetPoint(2, MidPoint(object.Point(0), object.Point(1)));
        theApp.m_MeasureChain.Add(&object);
        redraw = false;
        break;
    default:
        object.Calculate(image.cx, image.cy);
        theApp.m_MeasureChain.AddToList(&object, theApp.m_ResultList.data());
        break;
    }
    EndEditingLocked();
    if (object.m_Kind == MK_LINE) {
        // Lines are measured one after the other: the next one is armed.
        CMeasureBase* next = ArmMeasureObject(MK_LINE, Styles());
        if (next) {
            next->m_CameraIndex = m_CameraIndex;
            next->SetPoint(0, p);
            theApp.m_ActiveMeasure = next;
            theApp.m_MeasureState = 1;
        }
    }
}

void CImageDlg::AskTextAndFinish(CMeasureBase* object)
{
    char16_t text[TEXT_CAPACITY] = {};
    uint32_t id = 0;
    {
        std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
        auto* drawText = dynamic_cast<CDrawText*>(object);
        if (theApp.m_ActiveMeasure != object || !drawText)
            return;
        std::memcpy(text, drawText->m_Text, sizeof text);
        id = object->m_Id;
    }
    text[TEXT_CAPACITY - 1] = 0;
    const AskTextFunction& ask = m_AskText ? m_AskText : s_AskText;
    const bool ok = ask && ask(this, text, TEXT_CAPACITY) == 1;
    text[TEXT_CAPACITY - 1] = 0;
    const bool empty = text[0] == 0;

    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    // The dialog ran the event loop: the object may have gone meanwhile.
    if (theApp.m_ActiveMeasure != object)
        return;
    auto* drawText = dynamic_cast<CDrawText*>(object);
    if (id != 0) {
        if (ok && !empty)
            std::memcpy(drawText->m_Text, text, sizeof text);
        else if (ok)
            theApp.m_MeasureChain.RemoveById(id);
    } else if (ok && !empty) {
        std::memcpy(drawText->m_Text, text, sizeof text);
        theApp.m_MeasureChain.Add(object);
    } else {
        delete object;
    }
    EndEditingLocked();
}

void CImageDlg::FinishMeasure()
{
    const SIZE image = DisplayImageSize();
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        CMeasureBase* object = theApp.m_ActiveMeasure;
        if (!object || theApp.m_MeasureState != 1)
            return;
        switch (object->m_Kind) {
        case MK_LINE:
            delete object;
            EndEditingLocked();
            break;
        case MK_VERTICAL:
        case MK_CONTLINE:
        case MK_AREALINE:
        case MK_AREARECT:
            if (object->m_PointCount < (object->m_Kind == MK_AREARECT ? 1 : 2))
                break;
            // The floating point at the cursor becomes the last point.
            ++object->m_PointCount;
            theApp.m_MeasureChain.AddToList(object, theApp.m_ResultList.data());
            object->Calculate(image.cx, image.cy);
            EndEditingLocked();
            break;
        case MK_COUNTPOINTS:
            theApp.m_MeasureChain.AddToList(object, theApp.m_CounterList);
            object->Calculate(image.cx, image.cy);
            EndEditingLocked();
            break;
        default:
            break;
        }
    }
    InvalidatePicture();
    SendRedrawMain();
}

// ---- reshaping ----------------------------------------------------------------------------

void CImageDlg::DragObjectPoint(POINT point)
{
    const DPOINT p = ImagePoint(point);
    const SIZE image = DisplayImageSize();
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        CMeasureBase* object = theApp.m_ActiveMeasure;
        if (!object || theApp.m_MeasureState != 2 || object->m_GrabbedPoint < 0)
            return;
        if (MoveHandle(*object, object->m_GrabbedPoint, p))
            object->Calculate(image.cx, image.cy);
        SetHandleCursor(object, p);
    }
    InvalidatePicture();
}

// ---- the Delete key ------------------------------------------------------------------------

void CImageDlg::DeleteObjectAtCursor()
{
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    const POINT point = {cursor.x(), cursor.y()};
    if (!InPicture(point))
        return;
    const DPOINT p = ImagePoint(point);
    bool deleted = false;
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        CMeasureBase* object = theApp.m_MeasureChain.HitTest(p.x, p.y, 10, HitTestCamera());
        if (!object || theApp.m_MeasureState != 2)
            return;
        const MEASUREKIND kind = object->m_Kind;
        if (kind == MK_CROSSLINE || kind == MK_SCALE || kind == MK_TEXT) {
            theApp.m_MeasureState = 0;
            theApp.m_MeasureChain.RemoveById(object->m_Id);
            deleted = true;
        } else if (kind == MK_COUNTPOINTS) {
            theApp.m_MeasureState = 0;
            if (auto* points = dynamic_cast<CCountPoints*>(object))
                points->RemoveCountedPoint(object->m_GrabbedPoint);
            deleted = true;
        }
        if (deleted)
            theApp.m_ActiveMeasure = nullptr;
    }
    if (deleted)
        InvalidatePicture();
}

/*
 * Gives mouse tests an image window over a picture with known pixel values and turns image
 * coordinates into mouse events on it. The constructor resets the shared state in theApp and
 * points it at the fixture's own widgets; the destructor takes this back before those widgets die.
 * A test normally calls ShowStill first, because At converts points with the zoom and scroll in
 * force at that moment. Move, Press and Release build on At, and Click and RightDrag on those
 * three. Arm and AddFinished skip the mouse and put objects into theApp directly, under the
 * measure chain's exclusive lock.
 */
#include "tests/view/MouseTestSupport.h"

#include "measure/DrawText.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <mutex>
#include <shared_mutex>

namespace zmtest {

// theApp is shared by all tests in the process, so whatever an earlier test may have left is
// overwritten here, before the window is created.
CMouseWindowFixture::CMouseWindowFixture()
{
    theApp.m_pMainWnd = &m_Main;
    theApp.m_Language = 0;
    theApp.m_ActiveCamera = 0;
    theApp.m_LinkFlags[LINK_MEASURE] = 0;
    theApp.m_Show.Direction = 0;
    theApp.m_Design.Move = 0;
    theApp.m_MeasureState = 0;
    theApp.m_ActiveMeasure = nullptr;
    theApp.m_ProfileState = 0;
    theApp.m_ProfileIndex = theApp.m_ProfilePoint = -1;
    theApp.m_Scale.Drag = theApp.m_Target.Drag = -1;
    theApp.m_Scale.ShowCAL = theApp.m_Scale.ShowScale = 0;
    theApp.m_Target.ShowCircle = theApp.m_Target.ShowCrossLine = 0;
    // One unit per pixel in both directions, so that measured lengths come out in image pixels.
    for (CMeasureBase* style : {&theApp.m_MeasureStyle, &theApp.m_CrossLineStyle, &theApp.m_CounterStyle}) {
        style->m_XPerPixel = style->m_YPerPixel = 1.0;
        style->m_Decimals = 2;
    }
    m_Results.setColumnCount(4);
    m_Counts.setColumnCount(2);
    theApp.m_ResultList = &m_Results;
    theApp.m_CounterList = &m_Counts;
    m_Window.Create(&m_Host);
    m_Host.resize(400, 320);
    m_Host.show();
    m_Window.setGeometry(0, 0, 340, 260);
    // The pointer stays where an earlier window left it: every test starts
    // with it outside the window, so the first move over the picture is a move.
    QCursor::setPos(m_Host.mapToGlobal(QPoint(m_Host.width() + 10, m_Host.height() + 10)));
    // Delivers the events of showing the window and moving the pointer now, so that they do not
    // mix with the test's own.
    QCoreApplication::processEvents();
}

// The body runs while the member widgets still exist, so theApp loses its pointers to them before
// they are destroyed. The chain is emptied first, with the result and counter lists still set.
CMouseWindowFixture::~CMouseWindowFixture()
{
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        // In state 1 the active object has been armed but is not in the chain, so RemoveAll would
        // not free it. In other states the pointer is only cleared.
        if (theApp.m_MeasureState == 1)
            delete theApp.m_ActiveMeasure;
        theApp.m_ActiveMeasure = nullptr;
        theApp.m_MeasureState = 0;
        theApp.m_MeasureChain.RemoveAll();
    }
    while (theApp.m_ProfileList.Count() > 0)
        theApp.m_ProfileList.RemoveLast();
    theApp.m_ProfileState = 0;
    theApp.m_ResultList = nullptr;
    theApp.m_CounterList = nullptr;
    theApp.m_pMainWnd = nullptr;
    for (CCameraContext& camera : theApp.m_Camera) {
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_Kind = 0;
    }
    theApp.m_Zoom[0] = theApp.m_Zoom[1] = 100;
    theApp.m_Language = 0;
    theApp.m_ActiveCamera = 0;
}

// A 16-bit still needs two images: the 16-bit data and an 8-bit display image of the same size.
// For 8 and 24 bits the display image is also the still.
void CMouseWindowFixture::ShowStill(int32_t bits, int32_t zoomPercent)
{
    // The mask keeps the index at 0 or 1, the two entries of the zoom table.
    const int32_t camera = m_Window.m_CameraIndex & 1;
    theApp.m_Zoom[camera] = zoomPercent;
    theApp.m_Camera[camera].m_CaptureMode = CAPTURE_STILL;
    theApp.m_Camera[camera].m_Color = bits == 8 ? 0 : bits == 16 ? 1 : 2;
    m_Window.m_DisplaySlot = 0;
    CDibImage& display = m_Window.m_DisplayImage[0];
    display.Create(kMouseImageWidth, kMouseImageHeight, bits == 24 ? 24 : 8);
    CDibImage& data = m_Window.m_DataImage[0];
    if (bits == 16)
        data.Create(kMouseImageWidth, kMouseImageHeight, 16);
    for (int32_t y = 0; y < kMouseImageHeight; ++y) {
        uint8_t* row = display.PictureRow(y);
        for (int32_t x = 0; x < kMouseImageWidth; ++x) {
            // The sum wraps above 255: pixel (199, 149) gives 348, stored as 92. The 16-bit value
            // of that pixel is 348 * 64 = 22272 and does not wrap.
            const uint8_t v = uint8_t(x + y);
            if (bits == 24) {
                // For x + y = 100 the three bytes are 100, 50 and 155, so a test can tell the
                // channels apart.
                row[x * 3] = v;
                row[x * 3 + 1] = uint8_t(v / 2);
                row[x * 3 + 2] = uint8_t(255 - v);
            } else {
                row[x] = v;
            }
            if (bits == 16)
                reinterpret_cast<uint16_t*>(data.PictureRow(y))[x] = uint16_t((x + y) * 64);
        }
    }
    m_Window.m_Still.Replace(bits == 16 ? data : display);
    m_Window.LayoutPicture();
}

// The scroll is added in image pixels before scaling, and the result is cut to whole window
// pixels: without scroll, (15, 30) at zoom 0.5 becomes (7, 15). A zoom of 0 or less counts as 1.
QPoint CMouseWindowFixture::At(DPOINT p) const
{
    const VIEWSTATE view = m_Window.GetViewState();
    const double z = view.Zoom > 0 ? view.Zoom : 1.0;
    return QPoint(int((p.x + m_Window.m_ScrollX) * z), int((p.y + m_Window.m_ScrollY) * z));
}

// The event is handled before this returns. Its set of held buttons is m_Buttons, which Press and
// Release update beforehand: as Qt expects, a press includes its own button and a release no
// longer does.
void CMouseWindowFixture::Send(QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    QWidget* picture = m_Window.PictureControl();
    QMouseEvent event(type, at, picture->mapToGlobal(at), button, m_Buttons, Qt::NoModifier);
    QApplication::sendEvent(picture, &event);
}

void CMouseWindowFixture::Move(DPOINT p)
{
    // Qt drops a move to where the pointer already is, and QTest takes the
    // point (0, 0) for the widget's centre: those are sent directly.
    QWidget* picture = m_Window.PictureControl();
    const QPoint at = At(p);
    if (at.isNull() || picture->mapToGlobal(at) == QCursor::pos())
        Send(QEvent::MouseMove, Qt::NoButton, at);
    else
        QTest::mouseMove(picture, at);
}

void CMouseWindowFixture::Press(Qt::MouseButton button, DPOINT p)
{
    const QPoint at = At(p);
    // Updated on both paths, so that a later move sent directly still carries the held button.
    m_Buttons |= button;
    if (at.isNull())
        Send(QEvent::MouseButtonPress, button, at);
    else
        QTest::mousePress(m_Window.PictureControl(), button, Qt::NoModifier, at);
}

void CMouseWindowFixture::Release(Qt::MouseButton button, DPOINT p)
{
    const QPoint at = At(p);
    m_Buttons &= ~button;
    if (at.isNull())
        Send(QEvent::MouseButtonRelease, button, at);
    else
        QTest::mouseRelease(m_Window.PictureControl(), button, Qt::NoModifier, at);
}

void CMouseWindowFixture::Click(Qt::MouseButton button, DPOINT p)
{
    Move(p);
    Press(button, p);
    Release(button, p);
}

void CMouseWindowFixture::RightDrag(DPOINT from, DPOINT to)
{
    Move(from);
    Press(Qt::RightButton, from);
    Move(to);
    Release(Qt::RightButton, to);
}

// The object is made before the lock is taken, so the lock is held only for the swap. An object
// still active from before is deleted, and state 1 tells the destructor that the new one has to be
// freed.
void CMouseWindowFixture::Arm(MEASUREKIND kind)
{
    CMeasureBase* object =
        ArmMeasureObject(kind, {&theApp.m_MeasureStyle, &theApp.m_CrossLineStyle, &theApp.m_CounterStyle});
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    delete theApp.m_ActiveMeasure;
    theApp.m_ActiveMeasure = object;
    theApp.m_MeasureState = 1;
}

// The chain owns the object afterwards, so the caller must not delete the returned pointer. The
// point count is the number of points passed in.
CMeasureBase* CMouseWindowFixture::AddFinished(MEASUREKIND kind, std::initializer_list<DPOINT> points, int32_t camera)
{
    CMeasureBase* object =
        ArmMeasureObject(kind, {&theApp.m_MeasureStyle, &theApp.m_CrossLineStyle, &theApp.m_CounterStyle});
    int32_t i = 0;
    for (const DPOINT& p : points)
        object->SetPoint(i++, p);
    object->m_PointCount = i;
    object->m_CameraIndex = camera;
    if (kind == MK_TEXT)
        static_cast<CDrawText*>(object)->m_Text[0] = u'T';
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    // These three kinds join the chain without rows in a list. Of the rest, count points go to the
    // counter list and the others to the result list.
    if (kind == MK_CROSSLINE || kind == MK_SCALE || kind == MK_TEXT)
        return theApp.m_MeasureChain.Add(object);
    // As placing does: the circles get their centres and radii while the
    // object is created, the rest is computed again once it is added.
    object->Calculate(kMouseImageWidth, kMouseImageHeight);
    theApp.m_MeasureChain.AddToList(object, kind == MK_COUNTPOINTS ? theApp.m_CounterList : theApp.m_ResultList.data());
    object->Calculate(kMouseImageWidth, kMouseImageHeight);
    return object;
}

// Later messages overwrite earlier ones, so the last one wins. An empty result can also mean that
// empty text was sent; PaneSent tells the two apart.
std::u16string CMouseWindowFixture::LastPane(int32_t pane) const
{
    std::u16string text;
    for (const auto& m : m_Main.Of(WM_SET_STATUS_TEXT))
        if (int32_t(m.wParam) == pane)
            text = m.text;
    return text;
}

bool CMouseWindowFixture::PaneSent(int32_t pane) const
{
    for (const auto& m : m_Main.Of(WM_SET_STATUS_TEXT))
        if (int32_t(m.wParam) == pane)
            return true;
    return false;
}

}  // namespace zmtest

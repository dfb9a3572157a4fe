#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/TickCount.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

CAPTUREEVENTS g_CaptureEvents[2];

namespace {

constexpr uint32_t kTemperaturePeriodKind14 = 2000;
constexpr uint32_t kTemperaturePeriodSensor = 500;
constexpr int32_t kKind17PeltierValue = 180;
// Cooled heads whose cooler is switched on when the window opens.
constexpr KindSet kCoolerOnKinds = "19, 21, 27";

bool HasFpgaTemperature(CCameraContext& camera)
{
    return camera.IsJ5Kind() && camera.m_pJ5 && camera.m_pJ5->IsFpgaTemperatureAvailable();
}

}  // namespace

CImageDlg::CImageDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("102");
    setAcceptDrops(true);
    // The rings, the still image and both mask sets start empty; every
    // correction block starts from the library's defaults.
    const uint32_t now = GetTickCount();
    m_DisplayFpsStart = now;
    m_ProcessFpsStart = now;

    // The picture control at the client origin, and the window's two bars.
    m_Picture = new QWidget(this);
    m_Picture->setObjectName("1000");
    m_Picture->setAttribute(Qt::WA_OpaquePaintEvent);
    m_Picture->installEventFilter(this);
    // Moves reach the window's handlers with no button held, too.
    setMouseTracking(true);
    m_Picture->setMouseTracking(true);
    m_HBar = new QScrollBar(Qt::Horizontal, this);
    m_HBar->setObjectName("HorizontalScrollBar");
    m_VBar = new QScrollBar(Qt::Vertical, this);
    m_VBar->setObjectName("VerticalScrollBar");
    for (QScrollBar* bar : {m_HBar, m_VBar}) {
        bar->setRange(0, 0);
        bar->hide();
    }
    ConnectScrollBar(m_HBar, true);
    ConnectScrollBar(m_VBar, false);
}

CImageDlg::~CImageDlg()
{
    if (m_Created)
        OnDestroy();
    // A window that never had a window of its own may still have been made
    // the navigator's source.
    theApp.ClearNavigatorSource(this);
    if (m_OpenedPictureFile)
        theApp.m_Camera[m_CameraIndex & 1].m_PictureDataBits = 0;
    m_StartEvent.store(nullptr);
    // The children go before this object stops being an image window.
    delete m_Picture;
    m_Picture = nullptr;
}

int CImageDlg::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_Created = true;
    OnInitDialog();
    return 1;
}

int32_t CImageDlg::OnInitDialog()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    SetTimer(TIMER_HOUSEKEEPING, HOUSEKEEPING_PERIOD);
    if (camera.m_Kind == CAMKIND_Q57ZELT_J5) {
        SetTimer(TIMER_TEMPERATURE, kTemperaturePeriodKind14);
        m_TempTimerPeriod = kTemperaturePeriodKind14;
    } else if (camera.HasTemperatureSensor() || HasFpgaTemperature(camera)) {
        SetTimer(TIMER_TEMPERATURE, kTemperaturePeriodSensor);
        m_TempTimerPeriod = kTemperaturePeriodSensor;
    }
    SetTimer(TIMER_FPS, FPS_PERIOD);

    // The cooling state of the camera.
    if (camera.m_Kind == CAMKIND_Q57ZELT_J5) {
        if (camera.IsJ5Kind() && camera.m_pJ5 && camera.m_pJ5->IsPeltierAvailable()) {
            camera.SetPeltier(1);
            camera.m_Peltier = 1;
        }
    } else if (camera.m_Kind == CAMKIND_PK74ZELT_TEC) {
        camera.SetPeltier(kKind17PeltierValue);
    } else if (kCoolerOnKinds.Has(camera.m_Kind)) {
        camera.SetPeltier(1);
        camera.m_Peltier = 1;
    } else {
        camera.SetPeltier(camera.m_Peltier);
    }
    if (kCoolerOnKinds.Has(camera.m_Kind))
        SetTimer(TIMER_OVERHEAT, OVERHEAT_FIRST_PERIOD);
    return 1;
}

void CImageDlg::OnDestroy()
{
    if (m_Destroyed)
        return;
    m_Destroyed = true;
    for (const auto& [id, timer] : m_Timers)
        KillTimer(id);
    StopCapture();
    m_StartEvent.store(nullptr);
    m_HistogramWork.reset();
    theApp.m_Camera[m_CameraIndex & 1].SetHistogramBuffer(nullptr);
    theApp.ClearNavigatorSource(this);
    {
        // The other window's display thread may be drawing the object.
        std::unique_lock<std::shared_mutex> lock(theApp.m_MeasureChain.m_Lock);
        if (theApp.m_MeasureState == 1) {
            delete theApp.m_ActiveMeasure;
            theApp.m_ActiveMeasure = nullptr;
        }
    }
}

void CImageDlg::paintEvent(QPaintEvent*)
{
    // The window's own area around the picture and behind the bars' corner.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 48));
}

void CImageDlg::PaintPicture()
{
    // The picture control: a black frame; the frames are drawn into it.
    // Moved onto a screen of another scale, the window draws at that
    // screen's pixels from this painting on; a live window waiting for its
    // next frame composes the last one again at them.
    if (UsableRatio(m_Picture->devicePixelRatioF()) != GetViewState().Ratio) {
        PublishViewState();
        RequestRecompose();
    }
    QPainter painter(m_Picture);
    if (OnPaint(painter) || PaintBackBuffer(painter))
        return;
    painter.fillRect(m_Picture->rect(), QColor(48, 48, 48));
    painter.setPen(Qt::black);
    painter.drawRect(m_Picture->rect().adjusted(0, 0, -1, -1));
}

bool CImageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Picture && event->type() == QEvent::Paint) {
        PaintPicture();
        return true;
    }
    if (watched == m_Picture && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    // Onto a scroll bar: a move beside the picture says so itself.
    if (watched == m_Picture && event->type() == QEvent::Leave)
        PointerLeft();
    return QWidget::eventFilter(watched, event);
}

void CImageDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        event->accept();
        return;
    case Qt::Key_Escape:
        OnCancel();
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

/*
 * Turns slider moves and step clicks into a new zoom for the camera that was active when the popup
 * opened. Both routes end in ApplyZoom, which stores the value, posts a layout request to the main
 * window and sends it the status text. OnInitDialog has to fix the camera index before either
 * route may store.
 */
#include "dialogs/ScaleSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZoomCycle.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/TrackBar.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

constexpr int kStatusPaneZoom = 12;

}  // namespace

CScaleSetDlg::CScaleSetDlg(QWidget* parent) : CPopupDlg(105, POPUP_GRACE_ZOOM, true, parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    m_Down = MakePushButton(this, IDC_ZOOM_DOWN, QStringLiteral("<<"));
    m_Slider = new CTrackBar(IDC_ZOOM_SLIDER, this);
    m_Slider->setMinimumWidth(200);
    m_Up = MakePushButton(this, IDC_ZOOM_UP, QStringLiteral(">>"));
    for (QPushButton* button : {m_Down, m_Up})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("<<")) + 16);
    layout->addWidget(m_Down);
    layout->addWidget(m_Slider, 1);
    layout->addWidget(m_Up);
    connect(m_Slider, &QSlider::valueChanged, this, &CScaleSetDlg::OnSliderMoved);
    connect(m_Down, &QPushButton::clicked, this, [this] { OnStep(false); });
    connect(m_Up, &QPushButton::clicked, this, [this] { OnStep(true); });
    adjustSize();
    OnInitDialog();
}

void CScaleSetDlg::OnInitDialog()
{
    PlacePopupAtCursor(this);
    // The low bit keeps the index at 0 or 1, so 1 - m_CameraIndex in ApplyZoom names the other
    // camera.
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    // While this is 0, OnSliderMoved ignores the slider, so setting it up cannot overwrite the
    // stored zoom.
    m_Initialised = 0;
    m_Slider->setRange(0, ZOOM_SLIDER_MAX);
    m_Slider->SetTic(100);
    m_Slider->SetPosQuiet(theApp.m_Zoom[m_CameraIndex]);
    m_Initialised = 1;
    StartCloseTimer();
}

void CScaleSetDlg::OnSliderMoved(int position)
{
    if (m_Initialised)
        ApplyZoom(position);
}

void CScaleSetDlg::OnStep(bool forward)
{
    const int p = m_Slider->value();
    const int32_t zoom = forward ? ZoomStepUp(p) : ZoomStepDown(p);
    m_Slider->SetPosQuiet(zoom);
    ApplyZoom(zoom);
}

void CScaleSetDlg::ApplyZoom(int32_t zoom)
{
    theApp.m_Zoom[m_CameraIndex] = zoom;
    if (theApp.m_TwoCameraMode && theApp.m_LinkFlags[LINK_SCALE])
        theApp.m_Zoom[1 - m_CameraIndex] = zoom;
    PostMessageW(theApp.m_pMainWnd, WM_RELAYOUT_IMAGE);
    const QString text = ZoomText(zoom);
    // The text is a named local because the pointer from utf16() is good only as long as the
    // string lives.
    SendMessageW(theApp.m_pMainWnd, WM_SET_STATUS_TEXT, kStatusPaneZoom, LPARAM(text.utf16()));
}

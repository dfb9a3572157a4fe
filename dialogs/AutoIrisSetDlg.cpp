/*
 * Lets the user choose how the active camera's exposure is regulated and at what target level,
 * storing each change at once. The level has one path: the trackbar writes into the number edit,
 * and the edit's change handler stores the value and moves the other controls. The camera is fixed
 * when the popup opens, so later handlers keep working on that one.
 */
#include "dialogs/AutoIrisSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kAutoIrisSetTick = 25;
constexpr int kStatusPaneAutoIris = 5;
constexpr uint32_t IDS_AI_SHUTTER = 3118;
constexpr uint32_t IDS_AI_GAIN = 3119;

}  // namespace

CAutoIrisSetDlg::CAutoIrisSetDlg(QWidget* parent) : CPopupDlg(120, POPUP_GRACE_PICKER, true, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    m_Shutter = MakeCheckBox(this, IDC_AI_SHUTTER, LangText("シャッタースピード（露出）", "Shutter speed (exposure)"));
    m_Gain = MakeCheckBox(this, IDC_AI_GAIN, LangText("グローバルゲイン", "Global gain"));
    m_Slider = new CTrackBar(IDC_AI_LEVEL_SLIDER, this);
    m_Slider->setMinimumWidth(150);
    m_Edit = new CNumberEdit(IDC_AI_LEVEL_EDIT, this);
    m_Edit->setFixedWidth(m_Edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    m_Spin = new CSpinButtonCtrl(IDC_AI_LEVEL_SPIN, this);
    layout->addWidget(m_Shutter);
    layout->addWidget(m_Gain);
    layout->addLayout(MakeRow({m_Slider, m_Edit, m_Spin}));
    connect(m_Shutter, &QCheckBox::clicked, this, [this] { OnModeClicked(false); });
    connect(m_Gain, &QCheckBox::clicked, this, [this] { OnModeClicked(true); });
    connect(m_Edit, &QLineEdit::textChanged, this, &CAutoIrisSetDlg::OnLevelChanged);
    connect(m_Slider, &QSlider::valueChanged, this, &CAutoIrisSetDlg::OnSliderMoved);
    // The popup must have its controls and final size before OnInitDialog fills them and places it
    // at the pointer.
    adjustSize();
    OnInitDialog();
}

int32_t CAutoIrisSetDlg::LevelMaximum(int32_t color, int32_t dataBits)
{
    if (color != 1)
        return 255;
    // The shift is done in 64 bits because 31 data bits give 2^31, which fits an int32_t only
    // after the subtraction. 12 bits give 4095, and 0 bits count as 1 and give 1.
    return int32_t((int64_t(1) << std::clamp(dataBits, 1, 31)) - 1);
}

void CAutoIrisSetDlg::OnInitDialog()
{
    PlacePopupAtCursor(this);
    // The mask keeps the index at 0 or 1, so 1 - m_CameraIndex names the other camera.
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    // While this is 0, OnSliderMoved ignores the trackbar, so setting up its range and position
    // cannot write into the edit.
    m_Initialized = 0;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex];
    m_Shutter->setChecked(camera.m_AutoIris == 1);
    m_Gain->setChecked(camera.m_AutoIris == 2);
    // The depth of the window's picture: the sensor's, or a picture file's.
    m_LevelMax = LevelMaximum(camera.m_Color, camera.GetDataBitDepth());
    // A level left from a deeper picture is lowered in the camera itself before the controls show
    // it: 4000 becomes 255 when the maximum is 255.
    if (camera.m_AILevel > m_LevelMax)
        StoreSharedSetting(camera.m_AILevel, m_LevelMax);
    BindSliderEditSpin(m_Slider, m_Edit, m_Spin, 0, m_LevelMax, camera.m_AILevel, kAutoIrisSetTick);
    // A 16-bit camera's levels reach 65535: past a 16-bit range.
    m_Spin->SetRange32(0, m_LevelMax);
    m_Spin->SetPos32(camera.m_AILevel);
    m_Initialized = 1;
    StartCloseTimer();
}

void CAutoIrisSetDlg::OnModeClicked(bool gain)
{
    QCheckBox* clicked = gain ? m_Gain : m_Shutter;
    QCheckBox* other = gain ? m_Shutter : m_Gain;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex];
    QString text;
    if (clicked->isChecked()) {
        // setChecked does not emit clicked, so clearing the other box does not call this handler
        // again.
        other->setChecked(false);
        StoreSharedSetting(camera.m_AutoIris, gain ? 2 : 1);
        text = theApp.LoadText(gain ? IDS_AI_GAIN : IDS_AI_SHUTTER);
    } else {
        // The negative value remembers which mode was switched off. OnInitDialog compares with 1
        // and 2, so both boxes then open unchecked.
        StoreSharedSetting(camera.m_AutoIris, gain ? -2 : -1);
    }
    // Switching off sends an empty text to the pane. `text` is declared outside the branches so
    // that its buffer is still alive during the call.
    SendMessageW(theApp.m_pMainWnd, WM_SET_STATUS_TEXT, kStatusPaneAutoIris, LPARAM(text.utf16()));
}

void CAutoIrisSetDlg::OnLevelChanged()
{
    const int32_t level = EditInt(m_Edit);
    StoreSharedSetting(theApp.m_Camera[m_CameraIndex].m_AILevel, level);
    SetSpinSliderPos(m_Spin, m_Slider, level);
    m_Spin->SetPos32(level);
    // The other camera follows only in two-camera mode with the link set; its level is stored
    // directly, without passing through these controls.
    if (theApp.m_TwoCameraMode && theApp.m_LinkFlags[LINK_AI])
        StoreSharedSetting(theApp.m_Camera[1 - m_CameraIndex].m_AILevel, level);
}

void CAutoIrisSetDlg::OnSliderMoved(int position)
{
    if (m_Initialized)
        SetEditInt(m_Edit, position);
}

void CAutoIrisSetDlg::keyPressEvent(QKeyEvent* event)
{
    // A key that EndPopupOnEnter does not take goes on to the base popup.
    if (!EndPopupOnEnter(this, event))
        CPopupDlg::keyPressEvent(event);
}

/*
 * Fills a gain row and an exposure row from the active camera and writes changes straight back to
 * it. The edit's text is the hub: a slider move becomes text, and the text's change handler
 * parses, clamps and stores the number, moves the slider and calls the camera. The text itself is
 * corrected only when editing finishes. g_pImageSetDlgS points at the popup from the end of
 * OnInitDialog until done or the destructor clears it.
 */
#include "dialogs/ImageSetDlgS.h"

#include "app/DialogUnits.h"
#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "camera/CameraSettingRange.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "view/ToolWindows.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

constexpr int kTemplateId = 117;
constexpr int kWidth = 206;  // dialog units
constexpr int kHeight = 41;
constexpr int kImageSetDlgSGainTick = 16;
constexpr int kImageSetDlgSExposureTick = 128;
constexpr KindSet kNoGainKinds = "1-6, 14, 17, 24, 28, 32, 129, 130";
constexpr KindSet kShutterKinds = "3-27, 29-31, 33-128, 131-141";

}  // namespace

CImageSetDlgS::CImageSetDlgS(QWidget* parent) : CPopupDlg(kTemplateId, POPUP_GRACE_PICKER, true, parent)
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    setFixedSize(DluToPixelsX(units, kWidth), DluToPixelsY(units, kHeight));
    m_Gain = MakeRow(LangText("グローバルゲイン", "Global gain"), 4, IDC_QUICK_GAIN_SLIDER, IDC_QUICK_GAIN_EDIT,
                     IDC_QUICK_GAIN_SPIN);
    m_Exposure = MakeRow(LangText("シャッタースピード", "Shutter speed"), 22, IDC_QUICK_EXPOSURE_SLIDER,
                         IDC_QUICK_EXPOSURE_EDIT, IDC_QUICK_EXPOSURE_SPIN);
    // Connected before OnInitDialog runs, so the text that SetupRow puts in already passes through
    // the handlers and the starting values are stored and sent.
    connect(m_Gain.edit, &QLineEdit::textChanged, this, &CImageSetDlgS::OnGainEdit);
    connect(m_Exposure.edit, &QLineEdit::textChanged, this, &CImageSetDlgS::OnExposureEdit);
    connect(m_Gain.edit, &QLineEdit::editingFinished, this, [this] { ShowKept(m_Gain, CAMERASETTING::GlobalGain); });
    connect(m_Exposure.edit, &QLineEdit::editingFinished, this,
            [this] { ShowKept(m_Exposure, CAMERASETTING::Exposure); });
    for (const ROW* row : {&m_Gain, &m_Exposure}) {
        QLineEdit* edit = row->edit;
        // A slider move only rewrites the edit, which leaves the edit's handler as the one path to
        // the camera. Moves made while the rows are being filled are ignored.
        connect(row->slider, &QSlider::valueChanged, this, [this, edit](int value) {
            if (m_Initialized)
                SetEditInt(edit, value);
        });
    }
    OnInitDialog();
}

CImageSetDlgS::~CImageSetDlgS()
{
    // Covers a popup destroyed without done. The comparison leaves the pointer alone when it names
    // another popup.
    if (g_pImageSetDlgS == this)
        g_pImageSetDlgS = nullptr;
}

CImageSetDlgS::ROW CImageSetDlgS::MakeRow(const QString& label, int top, int sliderId, int editId, int spinId)
{
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    ROW row;
    MakeLabel(this, label)->setGeometry(DluRect(units, 4, top + 3, 70, 8));
    row.slider = new CTrackBar(sliderId, this);
    row.slider->setGeometry(DluRect(units, 74, top, 78, 14));
    row.edit = new CNumberEdit(editId, this);
    row.edit->setGeometry(DluRect(units, 154, top, 38, 14));
    row.spin = new CSpinButtonCtrl(spinId, this);
    row.spin->setGeometry(DluRect(units, 192, top, 10, 14));
    return row;
}

void CImageSetDlgS::SetupRow(const ROW& row, SETTINGRANGE range, int position, int tick)
{
    {
        // setRange pulls the old position into the new range and would signal that leftover value
        // as if the user had moved the slider.
        const QSignalBlocker blocker(row.slider);
        row.slider->setRange(range.Min, range.Max);
    }
    row.slider->SetTic(tick);
    row.slider->SetPosQuiet(position);
    row.spin->SetRange32(range.Min, range.Max);
    if (!row.spin->Buddy())
        row.spin->SetBuddy(row.edit);
    row.spin->SetPos32(position);
    const QString text = QString::number(position);
    // QLineEdit signals textChanged only when the text differs, so an unchanged text is signalled
    // by hand; otherwise the row's handler would not run.
    if (row.edit->text() == text)
        emit row.edit->textChanged(text);
    else
        row.edit->setText(text);
}

void CImageSetDlgS::EnableRow(const ROW& row, bool enable)
{
    row.slider->setEnabled(enable);
    row.edit->setEnabled(enable);
    row.spin->setEnabled(enable);
}

void CImageSetDlgS::OnInitDialog()
{
    PlacePopupAtCursor(this);
    // The mask keeps the index at 0 or 1. It must be set before SetupRow, whose text change makes
    // the handlers write to this camera.
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    m_Initialized = 0;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex];
    SetupRow(m_Gain, CameraSettingRange(camera, CAMERASETTING::GlobalGain), LoadSharedSetting(camera.m_GlobalGain),
             kImageSetDlgSGainTick);
    SetupRow(m_Exposure, CameraSettingRange(camera, CAMERASETTING::Exposure), LoadSharedSetting(camera.m_Exposure),
             kImageSetDlgSExposureTick);
    const int32_t kind = camera.m_Kind;
    const int32_t autoIris = camera.m_AutoIris;
    // Iris mode 2 drives the gain and mode 1 the exposure, so the matching row is locked.
    // kNoGainKinds lists kinds without the control and needs the range test; kShutterKinds lists
    // kinds that have it, so kind 0 or 142 fails by absence.
    if (autoIris == 2 || kind < 1 || kind > 141 || kNoGainKinds.Has(kind))
        EnableRow(m_Gain, false);
    if (autoIris == 1 || !kShutterKinds.Has(kind))
        EnableRow(m_Exposure, false);
    m_Initialized = 1;
    // Published once both rows are filled, so a writer using the pointer finds them ready.
    g_pImageSetDlgS = this;
    StartCloseTimer();
}

// When the text holds no number, value is left untouched and the callers return without changing
// anything.
bool CImageSetDlgS::TypedSetting(const ROW& row, CAMERASETTING setting, int32_t* value) const
{
    int64_t typed = 0;
    if (!ParseDlgNumber(row.edit->text(), &typed))
        return false;
    *value = ClampCameraSetting(theApp.m_Camera[m_CameraIndex], setting, typed);
    return true;
}

// Waits for the end of typing, because with a minimum of 100 a rewrite at the first digit of 300
// would spoil the entry. The kept value was already sent while typing, so signals are blocked to
// avoid sending it again.
void CImageSetDlgS::ShowKept(const ROW& row, CAMERASETTING setting)
{
    int32_t value = 0;
    if (!TypedSetting(row, setting, &value) || row.edit->text() == QString::number(value))
        return;
    const QSignalBlocker blocker(row.edit);
    SetEditInt(row.edit, value);
}

// Runs at every change of text, so typing 64 first sends the kept value for 6 and then the one for
// 64. The edit is not rewritten here.
void CImageSetDlgS::OnGainEdit()
{
    int32_t value = 0;
    if (!TypedSetting(m_Gain, CAMERASETTING::GlobalGain, &value))
        return;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex];
    StoreSharedSetting(camera.m_GlobalGain, value);
    m_Gain.slider->SetPosQuiet(value);
    camera.SetGlobalGain(uint32_t(value));
    // The camera's channel gains follow a global-gain write.
    for (int32_t channel = 0; channel < 4; ++channel)
        StoreSharedSetting(camera.m_ColorGain[channel], ClampColorGain(camera, channel, value));
}

void CImageSetDlgS::OnExposureEdit()
{
    int32_t value = 0;
    if (!TypedSetting(m_Exposure, CAMERASETTING::Exposure, &value))
        return;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex];
    StoreSharedSetting(camera.m_Exposure, value);
    m_Exposure.slider->SetPosQuiet(value);
    camera.SetExposureTime(uint32_t(value));
}

void CImageSetDlgS::keyPressEvent(QKeyEvent* event)
{
    // Enter closes with result 1, which keeps the values; other keys, Escape included, go on to
    // the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(1);
        return;
    }
    CPopupDlg::keyPressEvent(event);
}

void CImageSetDlgS::done(int result)
{
    // The timer stops and the pointer is cleared before the base closes the popup, so neither acts
    // on a popup that is going away.
    StopCloseTimer();
    if (g_pImageSetDlgS == this)
        g_pImageSetDlgS = nullptr;
    CPopupDlg::done(result);
}

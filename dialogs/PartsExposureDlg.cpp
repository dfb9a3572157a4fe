/*
 * Keeps three places in step: the shared stored exposure, the camera and the controls. SetupRow
 * loads the stored value into the row, and a change in the edit is stored, sent and then shown as
 * a time. MakeControls has to run before either, because the row and the text work on the controls
 * it creates. CPartsExposureSetDlg builds on the same helpers and replaces the edit handling and
 * the text.
 */
#include "dialogs/PartsExposureDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/ControlIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ExposureText.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QLabel>
#include <QTimerEvent>

namespace {

constexpr int32_t IDD_PARTS_EXPOSURE = 10004;
constexpr int kExposureLabelId = 14076;
constexpr int kExposureSliderId = 14046;
constexpr int kExposureEditId = 14047;
constexpr int kExposureSpinId = 14048;
constexpr int kExposureTextId = 11012;
constexpr int kExposureTick = 128;
constexpr int kExposureFollowPeriod = 500;  // ms
constexpr int32_t kNanosecondKind = CAMKIND_Q42REDE_TEC_J5;

}  // namespace

CPartsExposureDlg::CPartsExposureDlg(QWidget* parent) : CPartsExposureDlg(IDD_PARTS_EXPOSURE, QSize(197, 42), parent) {}

CPartsExposureDlg::CPartsExposureDlg(int32_t templateId, QSize templateSize, QWidget* parent)
    : CPartsBaseDlg(templateId, templateSize, parent)
{
}

CPartsExposureDlg::~CPartsExposureDlg()
{
    // m_Timer stays 0 when the panel does not follow the automatic iris, so there is nothing to
    // stop.
    if (m_Timer)
        killTimer(m_Timer);
}

int CPartsExposureDlg::IsAvailable()
{
    CCameraContext& camera = Camera();
    // The excluded kind is the one CPartsExposureSetDlg accepts, and cameras that take seconds are
    // left out because CPartsExposureUnitDlg requires that ability.
    return camera.m_Kind != CAMKIND_Q57ZELT_J5 && camera.HasExposureControl() && !camera.IsExposureTimeSecSupported();
}

void CPartsExposureDlg::MakeControls(int textTop)
{
    PlaceControl(MakeLabel(this, LangText("シャッタースピード", "Shutter speed"), kExposureLabelId), 5, 4, 100, 8);
    PlaceControl(new CTrackBar(kExposureSliderId, this), 5, 14, 118, 14);
    PlaceControl(new CNumberEdit(kExposureEditId, this), 126, 14, 50, 14);
    PlaceControl(new CSpinButtonCtrl(kExposureSpinId, this), 176, 14, 11, 14);
    m_Text = MakeLabel(this, QStringLiteral("0.0msec"), kExposureTextId);
    PlaceControl(m_Text, 5, textTop, 187, 8);
}

void CPartsExposureDlg::SetupRow()
{
    CCameraContext& camera = Camera();
    SetupSettingRow(kExposureSliderId, kExposureEditId, kExposureSpinId, CAMERASETTING::Exposure,
                    LoadSharedSetting(camera.m_Exposure), kExposureTick);
}

void CPartsExposureDlg::StartFollowing()
{
    // The mode is read once, while the panel is being built. Value 1 concerns the exposure;
    // CPartsGainDlg tests for 2 to follow the gain.
    if (Camera().m_AutoIris == 1)
        m_Timer = startTimer(kExposureFollowPeriod);
}

void CPartsExposureDlg::OnInitDialog()
{
    CCameraContext& camera = Camera();
    // The row ends at 14 + 14 = 28 dialog units, so a top of 30 puts the text just below it.
    MakeControls(30);
    if (!camera.IsJ5Kind())
        m_Text->hide();
    SetupRow();
    ShowExposureText();
    // Has to follow ShowExposureText, which can show the text again. Without a time to show, the
    // panel shrinks by the height of the text so that no blank strip remains.
    if (!(camera.IsJ5Kind() && camera.HasExposureControl())) {
        m_Text->hide();
        const QSize size = this->size();
        setFixedSize(size.width(), size.height() - m_Text->height());
    }
    StartFollowing();
    m_Initialized = 1;
}

void CPartsExposureDlg::ShowExposureText()
{
    CCameraContext& camera = Camera();
    std::string text;
    // Tested first, so this kind gets the nanosecond text even when the second condition holds
    // too.
    if (camera.m_Kind == kNanosecondKind)
        text = ExposureNanosecondsText(double(camera.GetExposureTime()), theApp.m_Language);
    else if (camera.IsJ5Kind() && camera.HasExposureControl())
        text = ExposureStepsText(double(camera.GetExposureTime()), theApp.m_Language);
    else
        return;
    m_Text->setText(QString::fromStdString(text));
    m_Text->show();
}

void CPartsExposureDlg::OnEditChange(int editId)
{
    if (editId != kExposureEditId)
        return;
    int32_t value = 0;
    // On false nothing is stored or sent, and the slider and text stay as they are.
    if (!RowSetting(kExposureEditId, CAMERASETTING::Exposure, &value))
        return;
    StoreSharedSetting(Camera().m_Exposure, value);
    SetSliderPos(kExposureSliderId, value);
    // The camera must have the new exposure before ShowExposureText runs, because the text is made
    // from what the camera returns.
    Camera().SetExposureTime(uint32_t(value));
    ShowExposureText();
}

void CPartsExposureDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_Timer)
        RefreshControls();
    else
        CPartsBaseDlg::timerEvent(event);
}

int CPartsExposureDlg::RefreshControls()
{
    SetupRow();
    return 1;
}

void CPartsExposureDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    const int32_t value = int32_t(camera.GetDefaultExposureTime());
    StoreSharedSetting(camera.m_Exposure, value);
    camera.SetExposureTime(uint32_t(value));
    SetSliderPos(kExposureSliderId, value);
    // Written last, when the stored value, the camera and the slider already hold the default.
    WriteEditInt(kExposureEditId, value);
}

void CPartsExposureDlg::EnableControls(int enable)
{
    EnableControlIds(this, {kExposureSliderId, kExposureEditId, kExposureSpinId}, enable != 0);
}

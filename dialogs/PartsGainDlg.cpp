/*
 * Handles the global gain for two panels, chosen by m_Grouped: the plain one, which can follow the
 * automatic iris, and the group-box one, which CPartsGainGroupboxDlg derives. SetupRow loads the
 * shared stored gain into the row, and OnEditChange stores an edited value, moves the slider and
 * sends the gain if the mode allows it.
 */
#include "dialogs/PartsGainDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QGroupBox>
#include <QLabel>
#include <QTimerEvent>

namespace {

constexpr int32_t IDD_PARTS_GAIN = 10006;
constexpr int kGainLabelId = 14070;
constexpr int kGainSliderId = 14031;
constexpr int kGainEditId = 14032;
constexpr int kGainSpinId = 14033;
constexpr int kGainTick = 16;
constexpr int kGainFollowPeriod = 500;  // ms
// Shares no number with the list in CPartsGainGroupboxDlg, which skips from 65 to 67 around the 66
// here, so a camera never gets both gain panels.
constexpr KindSet kGainKinds = "7-13, 15, 16, 18-23, 25-27, 29-31, 66";

}  // namespace

CPartsGainDlg::CPartsGainDlg(QWidget* parent) : CPartsGainDlg(IDD_PARTS_GAIN, QSize(197, 32), false, parent) {}

CPartsGainDlg::CPartsGainDlg(int32_t templateId, QSize templateSize, bool grouped, QWidget* parent)
    : CPartsBaseDlg(templateId, templateSize, parent), m_Grouped(grouped)
{
}

CPartsGainDlg::~CPartsGainDlg()
{
    if (m_Timer)
        killTimer(m_Timer);
}

int CPartsGainDlg::IsAvailable()
{
    return kGainKinds.Has(Camera().m_Kind) ? 1 : 0;
}

void CPartsGainDlg::OnInitDialog()
{
    const QString caption = LangText("グローバルゲイン", "Global gain");
    int top = 14;
    if (m_Grouped) {
        auto* group = new QGroupBox(caption, this);
        PlaceControl(group, 3, 2, 191, 32);
        // One unit lower than in the plain panel; the row then ends at 15 + 14 = 29, inside the
        // box that reaches from 2 to 34.
        top = 15;
    } else {
        PlaceControl(MakeLabel(this, caption, kGainLabelId), 5, 4, 100, 8);
    }
    PlaceControl(new CTrackBar(kGainSliderId, this), 8, top, 115, 14);
    PlaceControl(new CNumberEdit(kGainEditId, this), 126, top, 50, 14);
    PlaceControl(new CSpinButtonCtrl(kGainSpinId, this), 176, top, 11, 14);
    SetupRow();
    // The iris mode is read once, when the panel is built, whereas OnEditChange reads it at each
    // edit.
    if (!m_Grouped && Camera().m_AutoIris == 2)
        m_Timer = startTimer(kGainFollowPeriod);
    m_Initialized = 1;
}

void CPartsGainDlg::SetupRow()
{
    CCameraContext& camera = Camera();
    SetupSettingRow(kGainSliderId, kGainEditId, kGainSpinId, CAMERASETTING::GlobalGain,
                    LoadSharedSetting(camera.m_GlobalGain), kGainTick);
}

void CPartsGainDlg::OnEditChange(int editId)
{
    if (editId != kGainEditId)
        return;
    CCameraContext& camera = Camera();
    int32_t value = 0;
    // A false result leaves the stored gain, the slider and the camera untouched.
    if (!RowSetting(kGainEditId, CAMERASETTING::GlobalGain, &value))
        return;
    // Stored before the mode is looked at, so the shared setting has the new gain even when it is
    // not sent.
    StoreSharedSetting(camera.m_GlobalGain, value);
    SetSliderPos(kGainSliderId, value);
    // While the automatic iris drives the gain it owns the camera's gain.
    if (m_Grouped || camera.m_AutoIris != 2)
        camera.SetGlobalGain(uint32_t(value));
}

void CPartsGainDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_Timer)
        WriteEditInt(kGainEditId, LoadSharedSetting(Camera().m_GlobalGain));
    else
        CPartsBaseDlg::timerEvent(event);
}

int CPartsGainDlg::RefreshControls()
{
    SetupRow();
    return 1;
}

void CPartsGainDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    const int32_t value = int32_t(camera.GetDefaultGlobalGain());
    StoreSharedSetting(camera.m_GlobalGain, value);
    camera.SetGlobalGain(uint32_t(value));
    // The array order is first green, red, blue, second green. These gains go out as stored, after
    // the global gain; they are not reset to defaults.
    camera.SetColorGainG1(uint32_t(camera.m_ColorGain[0]));
    camera.SetColorGainR(uint32_t(camera.m_ColorGain[1]));
    camera.SetColorGainB(uint32_t(camera.m_ColorGain[2]));
    camera.SetColorGainG2(uint32_t(camera.m_ColorGain[3]));
    SetSliderPos(kGainSliderId, value);
    WriteEditInt(kGainEditId, value);
}

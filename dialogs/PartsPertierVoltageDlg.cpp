/*
 * Sets the cooler drive through a linked slider, edit and spin button, and shows the monitor
 * voltage as text. A change in the edit moves the slider and goes straight to the camera. Opening
 * and refreshing both fill the row from the cooler state through SetupRow, while the timer updates
 * the monitor line on its own.
 */
#include "dialogs/PartsPertierVoltageDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PanelCamera.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/ThermalTexts.h"
#include "dialogs/TrackBar.h"

#include <QLabel>

namespace {

constexpr int32_t IDD_PARTS_PELTIER_VOLTAGE = 10007;
constexpr int kPertierVoltageLabelId = 14079;
constexpr int kPertierVoltageSliderId = 14055;
constexpr int kPertierVoltageEditId = 14056;
constexpr int kPertierVoltageSpinId = 14057;
constexpr int kMonitorId = 11004;
constexpr int kPertierVoltageTick = 16;
constexpr KindSet kMonitoredKinds = "3-6, 17";

int32_t DriveMaximum(int32_t kind)
{
    // Tested first, so 180 wins whether or not the set below also holds this kind. Other cooler
    // kinds get 127, and a kind without this cooler gets 0, an empty range.
    if (kind == CAMKIND_PK74ZELT_TEC)
        return 180;
    return kKezCoolerKinds.Has(kind) ? 127 : 0;
}

}  // namespace

CPartsPertierVoltageDlg::CPartsPertierVoltageDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_PELTIER_VOLTAGE, QSize(197, 34), parent)
{
    // The constructor sets the interval but does not start the timer; OnInitDialog does that once
    // m_Monitor exists.
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CPartsPertierVoltageDlg::OnTimer);
}

CPartsPertierVoltageDlg::~CPartsPertierVoltageDlg()
{
    m_Timer.stop();
}

int CPartsPertierVoltageDlg::IsAvailable()
{
    return kKezCoolerKinds.Has(Camera().m_Kind) ? 1 : 0;
}

void CPartsPertierVoltageDlg::OnInitDialog()
{
    PlaceControl(MakeLabel(this, LangText("ペルティエ", "Peltier"), kPertierVoltageLabelId), 5, 6, 40, 8);
    PlaceControl(new CTrackBar(kPertierVoltageSliderId, this), 45, 4, 90, 14);
    PlaceControl(new CNumberEdit(kPertierVoltageEditId, this), 137, 4, 36, 12);
    PlaceControl(new CSpinButtonCtrl(kPertierVoltageSpinId, this), 173, 4, 10, 12);
    m_Monitor = MakeLabel(this, QString(), kMonitorId);
    PlaceControl(m_Monitor, 45, 21, 140, 8);
    // The row is addressed by control ids, so its slider, edit and spin button must have been
    // created before this call.
    SetupRow();
    // On other kinds the timer never starts and the monitor label stays empty.
    if (kMonitoredKinds.Has(Camera().m_Kind))
        m_Timer.start();
    m_Initialized = 1;
}

void CPartsPertierVoltageDlg::SetupRow()
{
    const int32_t drive = PanelCoolerState(Camera(), 0);
    SetupSliderRow(kPertierVoltageSliderId, kPertierVoltageEditId, kPertierVoltageSpinId, 0, DriveMaximum(Camera().m_Kind), drive, kPertierVoltageTick);
}

void CPartsPertierVoltageDlg::OnEditChange(int editId)
{
    // The row's clamp keeps the drive within 0..maximum, so its 8 bits
    // never wrap.
    const int32_t drive = RowValue(editId);
    SetSliderPos(kPertierVoltageSliderId, drive);
    Camera().SetPeltier(drive);
}

void CPartsPertierVoltageDlg::OnTimer()
{
    m_Monitor->setText(CoolerMonitorText(Camera().m_Kind, Camera().GetPeltierVoltage()));
}

int CPartsPertierVoltageDlg::RefreshControls()
{
    SetupRow();
    return 1;
}

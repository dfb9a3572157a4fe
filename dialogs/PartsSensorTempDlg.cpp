/*
 * Shows the current sensor temperature and lets the user type a target. The timer copies the text
 * already held in the camera context and does not query the camera. A change of the target goes to
 * the J5 driver for the kinds that take one, and is kept in m_TargetTemp for all kinds.
 */
#include "dialogs/PartsSensorTempDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelCamera.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int32_t IDD_PARTS_SENSOR_TEMP = 10018;
constexpr int kSensorTempCurrentId = 11022;
constexpr int kTargetId = 11023;
constexpr int kNoteId = 11024;
constexpr KindSet kTargetKinds = "16, 18-21, 26, 27, 30, 31";
// Differs from kTargetKinds only by lacking 16.
constexpr KindSet kQueriedKinds = "18-21, 26, 27, 30, 31";

}  // namespace

CPartsSensorTempDlg::CPartsSensorTempDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_SENSOR_TEMP, QSize(197, 46), parent)
{
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CPartsSensorTempDlg::OnTimer);
}

int CPartsSensorTempDlg::IsAvailable()
{
    const int32_t kind = Camera().m_Kind;
    // This kind is accepted without asking the driver; the others need to be in the set, have a J5
    // object and get its yes.
    if (kind == CAMKIND_Q42REDE_TEC_J5)
        return 1;
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    return kQueriedKinds.Has(kind) && j5 && j5->IsSensorTempControlAvailable() ? 1 : 0;
}

void CPartsSensorTempDlg::OnInitDialog()
{
    PlaceControl(new QGroupBox(LangText("センサー温度", "Sensor temperature"), this), 5, 2, 187, 41);
    PlaceControl(MakeLabel(this, LangText("現在の温度", "Current")), 12, 15, 50, 8);
    m_Current = MakeLabel(this, QString::fromStdU16String(Camera().m_SensorTempText), kSensorTempCurrentId);
    PlaceControl(m_Current, 65, 15, 80, 8);
    PlaceControl(MakeLabel(this, LangText("目標温度", "Target")), 12, 28, 50, 8);
    m_Target = new QLineEdit(this);
    m_Target->setObjectName(QString::number(kTargetId));
    PlaceControl(m_Target, 65, 26, 40, 12);
    PlaceControl(MakeLabel(this, QString(), kNoteId), 110, 28, 70, 8);
    connect(m_Target, &QLineEdit::textChanged, this, [this] {
        // textChanged also fires when code sets the text. The target is filled in while
        // m_Initialized is still unset, so opening the panel does not send the target back to the
        // camera.
        if (m_Initialized)
            OnTargetChange();
    });
    m_Timer.start();
    SetEditInt(m_Target, Camera().m_TargetTemp);
    m_Initialized = 1;
}

void CPartsSensorTempDlg::OnTargetChange()
{
    // Runs at each change of the text, not on leaving the box: typing 15 passes on 1 first and
    // then 15.
    const int32_t celsius = EditInt(m_Target);
    if (kTargetKinds.Has(Camera().m_Kind)) {
        if (CRadUvaU3J5Base* j5 = PanelJ5(Camera()))
            j5->SetSensorTemperature(celsius);
    }
    Camera().m_TargetTemp = celsius;
}

void CPartsSensorTempDlg::OnTimer()
{
    m_Current->setText(QString::fromStdU16String(Camera().m_SensorTempText));
}

int CPartsSensorTempDlg::RefreshControls()
{
    WriteEditInt(kTargetId, Camera().m_TargetTemp);
    return 1;
}

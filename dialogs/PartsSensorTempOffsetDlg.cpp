/*
 * Lets the user type a temperature offset and shows the measured temperature beside it. The offset
 * reaches the camera context when Apply is clicked or SetDefault runs; typing alone changes
 * nothing. The timer shows m_SensorTemp as it stands, without adding the offset.
 */
#include "dialogs/PartsSensorTempOffsetDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelCamera.h"
#include "dialogs/ThermalTexts.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/MessageBox.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int32_t IDD_PARTS_SENSOR_TEMP_OFFSET = 10031;
constexpr int kSensorTempOffsetCurrentId = 11022;
constexpr int kSensorTempOffsetEditId = 11033;
constexpr int kSensorTempOffsetApplyId = 11034;
constexpr uint32_t IDS_OFFSET_NOT_A_NUMBER = 16090;

QString CelsiusText(double celsius)
{
    // Rounds to one decimal, so 25.04 shows as 25.0 °C.
    return QString::asprintf("%.1f \u00B0C", celsius);
}

}  // namespace

CPartsSensorTempOffsetDlg::CPartsSensorTempOffsetDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_SENSOR_TEMP_OFFSET, QSize(197, 46), parent)
{
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CPartsSensorTempOffsetDlg::OnTimer);
}

int CPartsSensorTempOffsetDlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    return j5 && j5->IsSensorTempOffsetAvailable() ? 1 : 0;
}

void CPartsSensorTempOffsetDlg::OnInitDialog()
{
    PlaceControl(new QGroupBox(LangText("センサー温度", "Sensor temperature"), this), 5, 2, 187, 41);
    PlaceControl(MakeLabel(this, LangText("オフセット", "Offset")), 12, 15, 50, 8);
    m_Edit = new QLineEdit(this);
    m_Edit->setObjectName(QString::number(kSensorTempOffsetEditId));
    PlaceControl(m_Edit, 65, 13, 50, 12);
    QPushButton* apply = MakePushButton(this, kSensorTempOffsetApplyId, LangText("補正する", "Apply"));
    PlaceControl(apply, 120, 12, 50, 14);
    PlaceControl(MakeLabel(this, LangText("現在の温度", "Current")), 12, 29, 50, 8);
    m_Current = MakeLabel(this, CelsiusText(Camera().m_SensorTemp), kSensorTempOffsetCurrentId);
    PlaceControl(m_Current, 65, 29, 80, 8);
    connect(apply, &QPushButton::clicked, this, &CPartsSensorTempOffsetDlg::OnApply);
    m_Timer.start();
    // Shows three decimals: an offset of -1.5 appears as -1.500.
    m_Edit->setText(QString::asprintf("%.3f", Camera().m_SensorTempOffset));
    m_Initialized = 1;
}

void CPartsSensorTempOffsetDlg::OnApply()
{
    double offset = 0.0;
    // A text that parses is stored in both the panel and the context, and the function ends here,
    // so the lines below handle only text that is no number.
    if (ParseOffsetText(m_Edit->text(), &offset)) {
        m_Offset = offset;
        Camera().m_SensorTempOffset = offset;
        return;
    }
    MessageBoxW(this, theApp.LoadText(IDS_OFFSET_NOT_A_NUMBER), QString(), MB_OK | MB_ICONEXCLAMATION);
    // The text is left in the box with the focus on it, ready to be corrected.
    m_Edit->setFocus();
    Camera().m_SensorTempOffset = 0.0;
}

void CPartsSensorTempOffsetDlg::OnTimer()
{
    m_Current->setText(CelsiusText(Camera().m_SensorTemp));
}

void CPartsSensorTempOffsetDlg::SetDefault()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    double stored = 0.0;
    // The order matters: the null test guards both calls, and the offset is read only if the
    // driver says it has one. The reset to 0 also discards anything a failed read may have
    // written.
    if (!(j5 && j5->IsSensorTempOffsetAvailable() && j5->GetSensorTempOffset(&stored)))
        stored = 0.0;
    Camera().m_SensorTempOffset = stored;
    m_Offset = stored;
    // This format drops trailing zeros, so 0.5 appears as 0.5 and not 0.500. Setting the text
    // triggers no handler, which is why the offset is stored directly above.
    m_Edit->setText(QString::asprintf("%.15g", stored));
}

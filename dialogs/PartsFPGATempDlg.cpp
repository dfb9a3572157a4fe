/*
 * Copies a temperature text held in the camera context into a label once a second, without
 * querying the device itself.
 */
#include "dialogs/PartsFPGATempDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelCamera.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QGroupBox>
#include <QLabel>

namespace {

constexpr int32_t IDD_PARTS_FPGA_TEMP = 10020;
constexpr int kFPGATempCurrentId = 11026;

}  // namespace

CPartsFPGATempDlg::CPartsFPGATempDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_FPGA_TEMP, QSize(197, 30), parent)
{
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CPartsFPGATempDlg::OnTimer);
}

int CPartsFPGATempDlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    // PanelJ5 can give null, so the pointer is tested before the camera is asked.
    return j5 && j5->IsFpgaTemperatureAvailable() ? 1 : 0;
}

void CPartsFPGATempDlg::OnInitDialog()
{
    PlaceControl(new QGroupBox(LangText("FPGA温度", "FPGA temperature"), this), 5, 2, 187, 25);
    PlaceControl(MakeLabel(this, LangText("現在の温度", "Current")), 12, 14, 50, 8);
    // Starts with the current text, so the label need not wait a second for the first tick.
    m_Current = MakeLabel(this, QString::fromStdU16String(Camera().m_FpgaTempText), kFPGATempCurrentId);
    PlaceControl(m_Current, 65, 14, 80, 8);
    // Started only now because OnTimer uses m_Current, which is null until the label exists.
    m_Timer.start();
    m_Initialized = 1;
}

void CPartsFPGATempDlg::OnTimer()
{
    m_Current->setText(QString::fromStdU16String(Camera().m_FpgaTempText));
}

/*
 * Shows one check box for the global reset and carries its state to the driver and the camera
 * record. A click and SetDefault both end in ChangeWhileStopped, which for one camera kind wraps
 * the change in a stop and a restart of capture. The record's m_GlobalResetMode is what set-up and
 * RefreshControls show, so the box follows the record and not a value read from the camera.
 */
#include "dialogs/PartsGlobalResetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelCamera.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace {

constexpr int32_t IDD_PARTS_GLOBAL_RESET = 10016;
constexpr int kBoxId = 11019;
constexpr KindSet kGlobalResetKinds = "13, 24";

}  // namespace

CPartsGlobalResetDlg::CPartsGlobalResetDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_GLOBAL_RESET, QSize(197, 16), parent)
{
}

int CPartsGlobalResetDlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    return kGlobalResetKinds.Has(Camera().m_Kind) && j5 && j5->IsGlobalResetAvailable() ? 1 : 0;
}

void CPartsGlobalResetDlg::OnInitDialog()
{
    m_Box = MakeCheckBox(this, kBoxId, LangText("グローバルリセット", "Global reset"));
    PlaceControl(m_Box, 5, 3, 120, 10);
    m_Box->setChecked(Camera().m_GlobalResetMode != 0);
    if (Camera().m_CaptureMode == CAPTURE_TRIGGER)
        m_Box->setEnabled(false);
    connect(m_Box, &QCheckBox::clicked, this, [this] {
        if (m_Initialized)
            OnClickGlobalReset();
    });
    m_Initialized = 1;
}

void CPartsGlobalResetDlg::OnClickGlobalReset()
{
    // clicked arrives after the box has toggled, so isChecked() is already the wanted state.
    ChangeWhileStopped(m_Box->isChecked() ? 1 : 0, "CPartsGlobalResetDlg::OnBnClickedGlobalreset WM_STOP_CAPTURE",
                       "CPartsGlobalResetDlg::OnBnClickedGlobalreset WM_RESET_CAPTURE");
}

void CPartsGlobalResetDlg::SetDefault()
{
    ChangeWhileStopped(0, "CPartsGlobalResetDlg::SetDefault WM_STOP_CAPTURE",
                       "CPartsGlobalResetDlg::SetDefault WM_RESET_CAPTURE");
    const QSignalBlocker blocker(m_Box);
    m_Box->setChecked(false);
}

void CPartsGlobalResetDlg::ChangeWhileStopped(int32_t on, const char* stopText, const char* resetText)
{
    CCameraContext& camera = Camera();
    const bool restart = camera.m_Kind == CAMKIND_KN58_J5;
    // Both cameras' modes are read before the stop message goes out and written back before the
    // restart message, so the restart finds the modes that held before the change.
    const int32_t modes[2] = {theApp.m_Camera[0].m_CaptureMode.load(), theApp.m_Camera[1].m_CaptureMode.load()};
    if (restart) {
        SendMessageW(theApp.m_pMainWnd, WM_STOP_CAPTURE);
        WriteLog(stopText);
    }
    if (kGlobalResetKinds.Has(camera.m_Kind)) {
        if (CRadUvaU3J5Base* j5 = PanelJ5(camera))
            j5->SetGlobalReset(on);
    }
    // The record takes the value even when no driver was there to receive it.
    camera.m_GlobalResetMode = on;
    if (restart) {
        theApp.m_Camera[0].m_CaptureMode = modes[0];
        theApp.m_Camera[1].m_CaptureMode = modes[1];
        SendMessageW(theApp.m_pMainWnd, WM_RESET_CAPTURE);
        WriteLog(resetText);
    }
}

void CPartsGlobalResetDlg::WriteLog(const char* text)
{
    // Without a driver the text is dropped.
    if (CRadUvaU3J5Base* j5 = PanelJ5(Camera()))
        j5->WriteLog(text);
}

int CPartsGlobalResetDlg::RefreshControls()
{
    const QSignalBlocker blocker(m_Box);
    m_Box->setChecked(Camera().m_GlobalResetMode != 0);
    return 1;
}

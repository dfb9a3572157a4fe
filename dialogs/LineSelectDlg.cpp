#include "dialogs/LineSelectDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/TargetSetDlg.h"

const PICKERTEMPLATE CLineSelectDlg::s_Template = {
    129,
    {{5012, 0, 300}, {IDC_DRAW_GRID, 50, 300}, {5014, 0, 350}, {5015, 50, 350}, {IDC_DRAW_TARGET, 0, 400},
     {5003, -1, -1}},
    POPUP_GRACE_DRAW_PICKER};

CLineSelectDlg::CLineSelectDlg(QWidget* parent) : CToolSelectDlg(s_Template, theApp.m_DrawTool, parent) {}

void CLineSelectDlg::OnToolButton(int index)
{
    switch (m_ButtonIds[index]) {
    case IDC_DRAW_GRID:
        m_Selected = -1;
        RunGridPopup();
        break;
    case IDC_DRAW_TARGET:
        m_Selected = -1;
        OpenTargetDialog();
        break;
    default:
        CToolSelectDlg::OnToolButton(index);
        return;
    }
    RepaintButtons();
}

void CLineSelectDlg::RunGridPopup()
{
    // The pointer leaves the picker for the popup: the close check waits.
    StopCloseTimer();
    CLineSetDlg popup(this);
    popup.DoModal();
    StartCloseTimer();
}

void CLineSelectDlg::OpenTargetDialog()
{
    if (theApp.m_TargetSetDlg) {
        // Open: left as it is. Closed but not yet deleted by the main
        // window: shown again.
        theApp.m_TargetSetDlg->show();
        return;
    }
    auto* dialog = new CTargetSetDlg(theApp.m_pMainWnd);
    // Opened at the pointer, it would lie under the picker, which stays
    // until the pointer leaves it: beside the picker, the dialog shows whole.
    PlacePopupClearOf(dialog, this);
    dialog->show();
    theApp.m_TargetSetDlg = dialog;
}

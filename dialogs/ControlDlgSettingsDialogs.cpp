// The control panel's modeless drawing settings and calibration dialogs:
// a left click shows the open one, or makes it with the main window as
// parent.
#include "dialogs/ControlDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/CalibSetDlg.h"
#include "dialogs/MeasureSetDlg.h"

namespace {

// Shows dialog, or makes it; true when it was made.
template <class Dialog>
bool ShowOrCreate(QWidget*& dialog)
{
    if (dialog) {
        dialog->show();
        dialog->raise();
        return false;
    }
    dialog = new Dialog(theApp.m_pMainWnd.data());
    dialog->show();
    return true;
}

}  // namespace

void CControlDlg::OnItemDrawSettings(int32_t button)
{
    if (button == 0)
        ShowOrCreate<CMeasureSetDlg>(theApp.m_MeasureSetDlg);
}

void CControlDlg::OnItemCalibration(int32_t button)
{
    if (button == 0 && ShowOrCreate<CCalibSetDlg>(theApp.m_CalibSetDlg))
        SendMessageW(theApp.m_pMainWnd.data(), WM_CALIB_SET_VALUES);
}

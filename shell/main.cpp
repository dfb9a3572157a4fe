/*
 * Starts the program: it sets up Qt, hands the application object its dialogs as callbacks, and
 * returns what InitInstance returns as the exit code.
 */
#include "app/ZurazuzApp.h"
#include "dialogs/CaptureControlsDlg.h"
#include "dialogs/CaptureFormatDlg.h"
#include "dialogs/LoginSet.h"
#include "media/Capture.h"
#include "platform/HeapArenas.h"
#include "platform/ThreadCall.h"
#include "shell/MainDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    LimitHeapArenas();
    // Qt widgets need this object first, and both callbacks below build dialogs.
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZorMeasure");
    QApplication::setOrganizationName("Zorvik");
    PrepareUiThreadCalls();
    theApp.SetCommandLine(argc, argv);
    CCapture::SetPages(CCaptureControlsDlg::Run, CCaptureFormatDlg::Choose);
    theApp.SetCameraPicker([] {
        CLoginSet picker(nullptr);
        return picker.DoModal();
    });
    theApp.SetMainWindowRunner([] {
        CMainDlg dialog;
        dialog.DoModal();
    });
    return theApp.InitInstance();
}

#include "app/ZurazuzApp.h"
#include "dialogs/LoginSet.h"
#include "shell/MainDlg.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZorMeasure");
    QApplication::setOrganizationName("Zorvik");
    theApp.SetCommandLine(argc, argv);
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

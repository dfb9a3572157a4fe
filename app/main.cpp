/*
 * Makes the QApplication before InitInstance runs, because that reads the screens through Qt.
 */
#include "app/ZurazuzApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZorMeasure");
    QApplication::setOrganizationName("Zorvik");
    theApp.SetCommandLine(argc, argv);
    return theApp.InitInstance();
}

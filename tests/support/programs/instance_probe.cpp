// Takes the single-instance guard of the name given as its argument. Prints
// "BUSY" and ends with 3 when another process holds it; otherwise shows a
// window, prints "READY", and prints "RAISED <n>" for every raise request.
// When its standard input ends (or gets a line), it prints "END <n>" with
// the number of raise requests and ends with 0.
#include "app/SingleInstance.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    const std::u16string name = QString::fromUtf8(argv[1]).toStdU16String();
    CSingleInstance guard;
    if (!guard.Acquire(name.c_str())) {
        std::puts("BUSY");
        return 3;
    }
    QWidget window;
    window.show();
    if (!guard.StampWindow(&window))
        return 4;
    std::puts("READY");
    std::fflush(stdout);
    int reported = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        while (reported < guard.RaiseCount()) {
            std::printf("RAISED %d\n", ++reported);
            std::fflush(stdout);
        }
    });
    poll.start(10);
    std::thread input([] {
        std::string line;
        std::getline(std::cin, line);
        QMetaObject::invokeMethod(qApp, "quit", Qt::QueuedConnection);
    });
    input.detach();
    const int code = application.exec();
    std::printf("END %d\n", guard.RaiseCount());
    std::fflush(stdout);
    return code;
}

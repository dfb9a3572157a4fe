// Test entry point: every test program runs with an off-screen Qt
// application, so that widgets can be made without a display.
#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>
#include "tests/support/LibraryRaceFilter.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    zmtest::UseLibraryRaceFilter();
#if defined(__SANITIZE_THREAD__)
    // Qt's raster engine spreads large fills over Qt's global thread pool,
    // whose threads name themselves through strings shared under locks that
    // ThreadSanitizer cannot see. The program itself never uses that pool;
    // with one pooled thread no two of them race on it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

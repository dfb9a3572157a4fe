// Test entry point: every test program runs with an off-screen Qt
// application, so that widgets can be made without a display, and without
// the right to real-time scheduling levels (tests/support/RealTimeRight.h).
// Ended by a signal, it first removes what it made in the temporary folders
// (tests/support/SignalCleanup.h). A test that leaves the environment, the
// working folder, the umask or the C locale changed fails
// (tests/support/ProcessStateCheck.h). A test that skips itself is listed,
// and fails unless it skips for a declared reason (tests/support/SkipCheck.h);
// one that gets stuck ends the program, named, within its time limit
// (tests/support/TestTimeLimit.h).
#include <QApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QThreadPool>
#include <gtest/gtest.h>
#include "platform/ThreadCall.h"
#include "tests/support/GtestCaptureFile.h"
#include "tests/support/LibraryRaceFilter.h"
#include "tests/support/ProcessStateCheck.h"
#include "tests/support/RealTimeRight.h"
#include "tests/support/SignalCleanup.h"
#include "tests/support/SkipCheck.h"
#include "tests/support/TestTimeLimit.h"

int main(int argc, char** argv)
{
    zmtest::RunAsEntryReaperWhenAsked();
    zmtest::RemoveOwnTestEntriesOnSignals();
    zmtest::KeepGtestCapturesInTheTemporaryFolder();
    zmtest::SetRealTimeRight(false);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt keeps its own settings (the file dialogs' history) in a folder it
    // picks once, from the environment of its first use: that would be the
    // home of whichever test came first, written again after that test
    // removed it. The configuration folder the program starts with serves
    // instead (the test home's, in a run of test.sh).
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    QApplication application(argc, argv);
    PrepareUiThreadCalls();
    zmtest::UseLibraryRaceFilter();
#if defined(__SANITIZE_THREAD__)
    // Qt's raster engine spreads large fills over Qt's global thread pool,
    // whose threads name themselves through strings shared under locks that
    // ThreadSanitizer cannot see. The program itself never uses that pool;
    // with one pooled thread no two of them race on it.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    zmtest::InstallProcessStateCheck();
    zmtest::InstallSkipCheck();
    zmtest::InstallTestTimeLimit();
    return RUN_ALL_TESTS();
}

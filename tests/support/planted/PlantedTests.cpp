// Tests that break the rules of the test programs on purpose, for the check
// of the test main's own checks (tests/check_test_main.sh): a skip for what
// another test did, a skip for a declared reason, and tests stuck on a modal
// dialog and in a wait outside any event loop. No run of the tests runs
// this program but that check.
#include "tests/support/SkipReason.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <future>

namespace {

bool g_FrameworkStarted = false;

}  // namespace

TEST(Planted, StartsTheFramework)
{
    g_FrameworkStarted = true;
}

TEST(Planted, SkipsOnceAnotherTestStartedTheFramework)
{
    if (g_FrameworkStarted)
        GTEST_SKIP() << "the framework has started already";
}

TEST(Planted, SkipsForADeclaredReason)
{
    ZM_SKIP(MachineLacks) << "a planted feature";
}

TEST(Planted, WaitsOnAModalDialog)
{
    QMessageBox box(QMessageBox::Question, "Planted format", "Which format?", QMessageBox::Ok | QMessageBox::Cancel);
    box.exec();
}

// Waits without a deadline, on purpose: only the time limit ends it.
TEST(Planted, WaitsOutsideAnEventLoop)
{
    std::promise<void> never;
    never.get_future().wait();
}

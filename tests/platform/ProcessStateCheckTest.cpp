// The check around every test of what a test may change of its process only
// for its own length.
#include "tests/support/ProcessStateCheck.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <QProcess>
#include <QTest>
#include <QWidget>
#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zmtest::CurrentProcessState;
using zmtest::PROCESSSTATE;
using zmtest::ProcessStateChanges;

// The one change a step makes while it runs, undone when it returns.
std::vector<std::string> ChangesWhile(const std::function<void()>& step)
{
    const PROCESSSTATE before = CurrentProcessState();
    step();
    return ProcessStateChanges(before, CurrentProcessState());
}

TEST(ProcessStateCheck, NamesEachKindOfChange)
{
    const CTempFolder folder;
    const std::string name = "ZM_PROCESS_STATE_CHECK";
    QWidget pressed;
    const struct {
        const char* what;
        std::function<void()> change;
        const char* expected;
    } cases[] = {
        {"a variable set", [&] { setenv(name.c_str(), "1", 1); },
         "environment variable ZM_PROCESS_STATE_CHECK was set to \"1\""},
        {"a variable changed", [&] { setenv("HOME", "/elsewhere", 1); }, "environment variable HOME \""},
        {"a variable removed", [&] { unsetenv("HOME"); }, "environment variable HOME was removed"},
        {"the working folder", [&] { ASSERT_EQ(chdir(folder.Path().c_str()), 0); }, "the working folder \""},
        {"the umask", [] { umask(umask(0) ^ 0007); }, "the umask \""},
        {"the locale", [] { std::setlocale(LC_ALL, "C.UTF-8"); }, "the C locale \""},
        {"a press without its release", [&] { QTest::mousePress(&pressed, Qt::LeftButton); },
         "the mouse buttons held \"application 0, QTest 0\" became \"application 1, QTest 1\""},
    };
    for (const auto& c : cases) {
        // Each case runs in a state of its own that it leaves as it found.
        const CScopedEnv home("HOME", folder.Path());
        std::string cwd(4096, '\0');
        ASSERT_NE(getcwd(cwd.data(), cwd.size()), nullptr);
        const mode_t mask = umask(022);
        umask(mask);
        const std::string locale = std::setlocale(LC_ALL, nullptr);
        std::setlocale(LC_ALL, "C");

        const std::vector<std::string> changes = ChangesWhile(c.change);
        ASSERT_EQ(changes.size(), 1u) << c.what;
        EXPECT_EQ(changes[0].rfind(c.expected, 0), 0u) << c.what << ": " << changes[0];

        unsetenv(name.c_str());
        ASSERT_EQ(chdir(cwd.c_str()), 0);
        umask(mask);
        std::setlocale(LC_ALL, locale.c_str());
        if (QTestPrivate::qtestMouseButtons != Qt::NoButton)
            QTest::mouseRelease(&pressed, Qt::LeftButton);
    }
}

TEST(ProcessStateCheck, AScopedVariablePutsEverythingBack)
{
    const PROCESSSTATE before = CurrentProcessState();
    {
        const CScopedEnv set("ZM_PROCESS_STATE_CHECK", "1");
        const CScopedEnv changed("HOME", "/elsewhere");
    }
    EXPECT_TRUE(ProcessStateChanges(before, CurrentProcessState()).empty());
}

}  // namespace

namespace {

// Run only by the tests below, in a process of their own: a test that leaves
// a variable set; a suite whose set-up sets one that its tear-down leaves;
// and one whose tear-down puts back what its set-up set.
TEST(ProcessStateCheck, DISABLED_LeavesAVariableSet)
{
    setenv("ZM_PROCESS_STATE_LEFT", "1", 1);
}

class DISABLED_ProcessStateSuiteSetsUp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("ZM_PROCESS_STATE_SUITE_LEFT", "1", 1); }
};

TEST_F(DISABLED_ProcessStateSuiteSetsUp, Runs) {}

class DISABLED_ProcessStateSuitePutsBack : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("ZM_PROCESS_STATE_SUITE_PUT_BACK", "1", 1); }
    static void TearDownTestSuite() { unsetenv("ZM_PROCESS_STATE_SUITE_PUT_BACK"); }
};

TEST_F(DISABLED_ProcessStateSuitePutsBack, Runs) {}

// This program run with only the disabled tests that `filter` names; its
// output, and whether it passed.
struct DISABLEDRUN {
    QString Output;
    bool Passed;
};

DISABLEDRUN RunDisabled(const QString& filter)
{
    QProcess program;
    program.setProcessChannelMode(QProcess::MergedChannels);
    // Not one of a run's shards: the tests named run.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : environment.keys())
        if (name.startsWith(QStringLiteral("GTEST_")))
            environment.remove(name);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral("/proc/self/exe"),
                  {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=") + filter});
    EXPECT_TRUE(program.waitForFinished(120000));
    return {QString::fromLocal8Bit(program.readAll()),
            program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0};
}

TEST(ProcessStateCheck, ATestThatLeavesTheEnvironmentChangedFails)
{
    const DISABLEDRUN run = RunDisabled(QStringLiteral("ProcessStateCheck.DISABLED_LeavesAVariableSet"));
    const std::string output = run.Output.toStdString();
    EXPECT_FALSE(run.Passed) << output;
    EXPECT_TRUE(run.Output.contains(QStringLiteral(
        "The test left its process changed: environment variable ZM_PROCESS_STATE_LEFT was set to \"1\"")))
        << output;
    // The test's own line says so, not only the list at the end.
    EXPECT_TRUE(run.Output.contains(QStringLiteral("[  FAILED  ] ProcessStateCheck.DISABLED_LeavesAVariableSet (")))
        << output;
    EXPECT_FALSE(run.Output.contains(QStringLiteral("The test suite"))) << "named once, by the test: " << output;
}

// What a suite's set-up changes and its tear-down leaves, its tests do not
// see (they start with it): the suite fails, named, and the program with it.
TEST(ProcessStateCheck, ASuiteThatLeavesTheEnvironmentChangedFails)
{
    const DISABLEDRUN run = RunDisabled(QStringLiteral("DISABLED_ProcessStateSuite*"));
    const std::string output = run.Output.toStdString();
    EXPECT_FALSE(run.Passed) << output;
    EXPECT_TRUE(run.Output.contains(
        QStringLiteral("The test suite DISABLED_ProcessStateSuiteSetsUp left its process changed: environment "
                       "variable ZM_PROCESS_STATE_SUITE_LEFT was set to \"1\"")))
        << output;
    EXPECT_FALSE(run.Output.contains(QStringLiteral("DISABLED_ProcessStateSuitePutsBack left"))) << output;
    EXPECT_TRUE(run.Output.contains(QStringLiteral("[       OK ] DISABLED_ProcessStateSuiteSetsUp.Runs"))) << output;
    EXPECT_TRUE(run.Output.contains(QStringLiteral("[  FAILED  ] DISABLED_ProcessStateSuiteSetsUp: SetUpTestSuite or TearDownTestSuite")))
        << output;
}

}  // namespace

#pragma once
// What a test may change of its process only for its own length: the
// environment, the working folder, the umask, the C locale and the mouse
// buttons held (a press left without its release makes every later move a
// drag of the widget it pressed, in the application and in QTest). Every test
// program checks them around each test and each test suite
// (InstallProcessStateCheck), so that a test that leaves them changed fails
// itself, whichever test comes after it, and so does a suite whose set-up
// (SetUpTestSuite) changes what its tear-down does not put back.
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zmtest {

struct PROCESSSTATE {
    std::vector<std::string> Environment;  // NAME=value, sorted
    std::string WorkingFolder;
    std::string Umask;
    std::string Locale;
    std::string MouseButtons;  // held, as the application and QTest know them
};

// The state now.
PROCESSSTATE CurrentProcessState();
// What differs from before to after, one line each; empty when nothing does.
std::vector<std::string> ProcessStateChanges(const PROCESSSTATE& before, const PROCESSSTATE& after);

// A listener that takes the state as each test starts and fails the test,
// naming each change, when it ends with another; and likewise around each
// test suite, whose failure names the suite (a change a test of it left is
// named once, by that test).
class CProcessStateCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestSuiteStart(const ::testing::TestSuite& suite) override;
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override;

private:
    PROCESSSTATE m_Before;
    PROCESSSTATE m_SuiteBefore;
    bool m_SuiteTestLeftChanges = false;
};

// Puts the listener where its failure is part of the result GoogleTest's
// printer shows for the test.
void InstallProcessStateCheck();

}  // namespace zmtest

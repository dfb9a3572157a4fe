#pragma once
// What a test may change of its process only for its own length: the
// environment, the working folder, the umask, the C locale and the mouse
// buttons held (a press left without its release makes every later move a
// drag of the widget it pressed, in the application and in QTest). Every test
// program checks them around each test (InstallProcessStateCheck), so that a
// test that leaves them changed fails itself, whichever test comes after it.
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
// naming each change, when it ends with another.
class CProcessStateCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;

private:
    PROCESSSTATE m_Before;
};

// Puts the listener where its failure is part of the result GoogleTest's
// printer shows for the test.
void InstallProcessStateCheck();

}  // namespace zmtest

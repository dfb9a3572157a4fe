#pragma once
// A test that skips itself is seen: each skip whose message names a declared
// reason (SkipReason.h) is listed at the end of the program, one line each,
// "Skipped: <suite>.<test>: <reason>"; any other skip fails its test, named.
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zmtest {

class CSkipCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override;

private:
    std::vector<std::string> m_Skipped;  // "<suite>.<test>: <reason>"
};

// Puts the check where its failure is part of the test's printed result.
void InstallSkipCheck();

}  // namespace zmtest

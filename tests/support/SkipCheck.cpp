#include "tests/support/SkipCheck.h"

#include "tests/support/SkipReason.h"

#include <cstdio>

namespace zmtest {

namespace {

// The message of the test's skip; empty when it holds none of its own (the
// whole suite was skipped).
std::string SkipMessage(const ::testing::TestResult& result)
{
    for (int i = 0; i < result.total_part_count(); ++i) {
        const ::testing::TestPartResult& part = result.GetTestPartResult(i);
        if (part.skipped())
            return part.message();
    }
    return {};
}

}  // namespace

void CSkipCheck::OnTestEnd(const ::testing::TestInfo& test)
{
    const ::testing::TestResult* result = test.result();
    if (!result || !result->Skipped())
        return;
    const std::string name = std::string(test.test_suite_name()) + "." + test.name();
    const std::string message = SkipMessage(*result);
    if (IsDeclaredSkip(message)) {
        m_Skipped.push_back(name + ": " + message);
        return;
    }
    ADD_FAILURE() << name << " skipped itself for a reason of no declared kind (\"" << message
                  << "\"): a test skips only for one of these (tests/support/SkipReason.h), never for "
                     "what another test did:\n"
                  << DeclaredSkipReasons();
}

void CSkipCheck::OnTestProgramEnd(const ::testing::UnitTest&)
{
    for (const std::string& skipped : m_Skipped)
        std::printf("Skipped: %s\n", skipped.c_str());
    std::fflush(stdout);
}

void InstallSkipCheck()
{
    // Told of a test's end after the printer (last to first), so its failure
    // is part of the printer's verdict.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CSkipCheck);
}

}  // namespace zmtest

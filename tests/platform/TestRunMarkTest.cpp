// What the tests make in the shared temporary folders carries the mark of
// their run as a word of its own, as the run's leftover check
// (tools/testrun.sh) looks for it: the run's own "run<digits>", else the
// process's "pid<digits>".
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRunMark.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <unistd.h>

namespace {

bool CarriesMark(const std::string& path, const std::string& mark)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return std::regex_search(name, std::regex("(^|[-_.])" + mark + "([-_.]|$)"));
}

}  // namespace

TEST(TestRunMark, TheRunsMarkElseTheProcesssOwn)
{
    const std::string own = "pid" + std::to_string(getpid());
    const struct {
        const char* given;
        std::string mark;
    } cases[] = {
        {"run4242", "run4242"}, {"run1", "run1"}, {"", own},       {"run", own},
        {"run12x", own},        {"4242", own},    {"pid7", own},    {"xrun12", own},
    };
    for (const auto& c : cases) {
        const CScopedEnv run("ZM_TEST_RUN", c.given);
        EXPECT_EQ(zmtest::TestRunMark(), c.mark) << c.given;
    }
}

TEST(TestRunMark, NamesInTheSharedFoldersCarryIt)
{
    for (const char* given : {"run4242", ""}) {
        const CScopedEnv run("ZM_TEST_RUN", given);
        const std::string mark = zmtest::TestRunMark();
        const std::string first = zmtest::TestEntryName("zmtest-fx3-");
        const std::string second = zmtest::TestEntryName("zmtest-fx3-");
        EXPECT_NE(first, second);
        const CTempFolder folder;
        for (const std::string& name : {first, second, folder.Path()})
            EXPECT_TRUE(CarriesMark(name, mark)) << name << " " << mark;
    }
}

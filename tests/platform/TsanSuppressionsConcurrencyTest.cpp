// The ThreadSanitizer suppressions (tests/tsan.supp) leave out only what
// happens wholly inside the libraries: a race of ours whose other side lies
// inside a Qt call is still reported. Built only with ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/support/ChildProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

namespace {

// Runs the racer with its output in a file and answers its exit code, or -1
// when it did not end within two minutes.
int RunRacer(const std::string& program, const std::string& outputPath)
{
    const std::string options =
        "TSAN_OPTIONS=halt_on_error=1:history_size=7:suppressions=" + TestSupportDir() + "/../tsan.supp";
    return RunChildProgram(program, {}, {options}, outputPath, std::chrono::minutes(2));
}

}  // namespace

TEST(TsanSuppressionsConcurrency, AListGrownInsideQtUnderAReadOfOursIsReported)
{
    CTempFolder folder;
    const std::string outputPath = folder / "racer.txt";
    const int exitCode = RunRacer(TestProgramDir() + "/qlist_grow_race", outputPath);
    const std::string output = ReadFileBytes(outputPath);
    EXPECT_GT(exitCode, 0) << output;
    EXPECT_NE(output.find("ThreadSanitizer: data race"), std::string::npos) << output;
    // The growth's side of the report: the reallocation Qt Core made.
    EXPECT_NE(output.find("libQt6Core"), std::string::npos) << output;
}

#endif

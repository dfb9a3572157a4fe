// The ThreadSanitizer suppressions (tests/tsan.supp) leave out only what
// happens wholly inside the libraries: a race of ours whose other side lies
// inside a Qt call is still reported. Built only with ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"

extern char** environ;

namespace {

// Runs the racer with its output in a file and answers its exit code, or -1
// when it did not end within two minutes. Started through posix_spawn, which
// ThreadSanitizer follows: QProcess starts its child with a raw clone that
// shares this process's memory, and the child's calls then change the
// sanitizer's record of this process's threads, which shows as races later
// tests never had.
int RunRacer(const std::string& program, const std::string& outputPath)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::string_view(*entry).substr(0, 13) != "TSAN_OPTIONS=")
            environment.emplace_back(*entry);
    environment.push_back("TSAN_OPTIONS=halt_on_error=1:history_size=7:suppressions=" + TestSupportDir() +
                          "/../tsan.supp");
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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

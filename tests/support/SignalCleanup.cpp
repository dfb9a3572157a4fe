#include "tests/support/SignalCleanup.h"

#include "tests/support/OwnTestEntries.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zmtest {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Names the process the reaper cleans up after, and its signal: "<pid>:<signal>".
constexpr const char kReaperVariable[] = "ZM_TEST_ENTRY_REAPER";
// How long the reaper waits for every thread of the process to stop, at
// most: a stop takes milliseconds, also on busy cores; past this the
// entries are removed all the same.
constexpr auto kStopLimit = std::chrono::seconds(5);

// Set before the handlers are: the process that set them, and the pipe's
// end the handler writes the signal's number to.
pid_t g_Process = 0;
int g_Wake = -1;
// Standard error as the program started with it: a test may capture the
// descriptor 2 when the signal comes.
int g_Said = -1;

void EndAsAsked(int signal)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    raise(signal);
}

// Only what a signal handler may call: the removal itself runs on the
// watcher thread. A child forked without a new program keeps the handler
// but not the thread, and shares the pipe with its parent: it ends at once.
// A full pipe holds a wake-up already.
void OnEndingSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    if (getpid() != g_Process || (write(g_Wake, &number, 1) != 1 && errno != EAGAIN))
        EndAsAsked(signal);
    errno = saved;
}

// Whether every thread of process pid is stopped (or the process gone).
bool AllThreadsStopped(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code ec;
    for (std::filesystem::directory_iterator it(tasks, ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream stat(it->path() / "stat");
        std::string line;
        std::getline(stat, line);
        const size_t close = line.rfind(')');
        const char state = close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 'X';
        if (state != 'T' && state != 't' && state != 'Z' && state != 'X')
            return false;
    }
    return true;
}

// The reaper: stops the signalled process, every thread of it at once, so
// that none makes anything more; removes what it made; then sends the
// signal again, which ends it as it asks (its handler is gone by then) as
// soon as it goes on.
[[noreturn]] void Reap(pid_t pid, int signal)
{
    // The end of a run signals every process of its session, this one too.
    for (int ending : kEndingSignals)
        std::signal(ending, SIG_IGN);
    if (kill(pid, SIGSTOP) == 0) {
        const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
        while (!AllThreadsStopped(pid) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        for (const std::string& entry : TestEntriesOf(pid, TestEntryFolders())) {
            std::error_code ignored;
            std::filesystem::remove_all(entry, ignored);
        }
        // Pending while the process is stopped; as it goes on, every thread
        // takes that signal before it runs again.
        kill(pid, signal);
        kill(pid, SIGCONT);
    }
    _exit(0);
}

// Starts this program again as the reaper of this process: the program
// that runs, whatever its file has become since it started (replaced by a
// new link, or removed). Its id, or -1 with the reason in `error`.
pid_t StartReaper(int signal, int& error)
{
    // The link of the process that starts, sharing this one's memory: the
    // file this program was started from, also when no name leads to it.
    char program[] = "/proc/self/exe";
    std::vector<std::string> texts;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, kReaperVariable, sizeof kReaperVariable - 1) != 0)
            texts.emplace_back(*entry);
    texts.push_back(std::string(kReaperVariable) + "=" + std::to_string(getpid()) + ":" + std::to_string(signal));
    std::vector<char*> variables;
    for (std::string& text : texts)
        variables.push_back(text.data());
    variables.push_back(nullptr);
    char* arguments[] = {program, nullptr};
    pid_t reaper = -1;
    error = posix_spawn(&reaper, program, nullptr, nullptr, arguments, variables.data());
    return error == 0 ? reaper : -1;
}

void Watch(int wake, std::vector<std::string> folders)
{
    unsigned char signal = 0;
    ssize_t got = 0;
    while ((got = read(wake, &signal, 1)) != 1) {
        if (got == 0 || errno != EINTR)
            return;
    }
    // The reaper sends the signal again once the process's entries are gone;
    // it then ends the process as it asks.
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    int error = 0;
    const pid_t reaper = StartReaper(signal, error);
    int status = 0;
    if (reaper > 0)
        while (waitpid(reaper, &status, 0) < 0 && errno == EINTR) {
        }
    // Here only when the reaper could not end the process: what a thread
    // makes meanwhile may stay.
    if (reaper > 0)
        dprintf(g_Said, "The entry reaper did not end this test program (status %d): its entries are removed in one pass\n",
                status);
    else
        dprintf(g_Said, "The entry reaper could not start (%s): this test program's entries are removed in one pass\n",
                std::strerror(error));
    RemoveOwnTestEntries(folders);
    EndAsAsked(signal);
}

}  // namespace

void RunAsEntryReaperWhenAsked()
{
    const char* asked = std::getenv(kReaperVariable);
    if (!asked)
        return;
    int pid = 0;
    int signal = 0;
    if (std::sscanf(asked, "%d:%d", &pid, &signal) != 2 || pid <= 1 || signal <= 0)
        _exit(2);
    Reap(pid_t(pid), signal);
}

void RemoveOwnTestEntriesOnSignals()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    g_Process = getpid();
    g_Wake = ends[1];
    g_Said = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    std::thread(Watch, ends[0], TestEntryFolders()).detach();
    struct sigaction action = {};
    action.sa_handler = OnEndingSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // A signal the process was started to ignore (SIGINT in a shell's
    // background job, SIGHUP under nohup) stays ignored.
    for (int signal : kEndingSignals) {
        struct sigaction before = {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

}  // namespace zmtest

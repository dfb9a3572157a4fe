#include "tests/support/SignalCleanup.h"

#include "tests/support/OwnTestEntries.h"
#include "tests/support/TestRunMark.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zmtest {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Set before the handlers are: the process that set them, and the pipe's
// end the handler writes the signal's number to.
pid_t g_Process = 0;
int g_Wake = -1;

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

// Removes the process's entries while its other threads go on: they make no
// new names from now on, and an entry named just before is made a moment
// later; the passes go on until two in a row, a few milliseconds apart,
// found nothing.
void RemoveWhileThreadsRun(const std::vector<std::string>& folders)
{
    EntryNamingStopped().store(true);
    constexpr int kQuietPasses = 2;
    constexpr int kMostPasses = 1000;
    int quiet = 0;
    for (int pass = 0; pass < kMostPasses && quiet < kQuietPasses; ++pass) {
        quiet = RemoveOwnTestEntries(folders) == 0 ? quiet + 1 : 0;
        if (quiet < kQuietPasses)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void Watch(int wake, std::vector<std::string> folders)
{
    unsigned char signal = 0;
    ssize_t got = 0;
    while ((got = read(wake, &signal, 1)) != 1) {
        if (got == 0 || errno != EINTR)
            return;
    }
    RemoveWhileThreadsRun(folders);
    EndAsAsked(signal);
}

}  // namespace

void RemoveOwnTestEntriesOnSignals()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    g_Process = getpid();
    g_Wake = ends[1];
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

#pragma once
// The mark of a test run in the names of what the tests, test tools and
// fuzz targets make in the shared temporary folders (/tmp, /dev/shm):
// test.sh gives each run one ($ZM_TEST_RUN, "run<digits>"), and a process no
// run started (a test program run by hand) takes its own id, "pid<digits>".
// The mark stands as a word of its own in a name, between '-', '_' or '.' or
// at an end, so that a run's leftover check (tools/testrun.sh) tells its own
// entries from those of other runs and other processes whatever other
// numbers the names hold.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zmtest {

inline std::string TestRunMark()
{
    const char* given = std::getenv("ZM_TEST_RUN");
    const std::string_view run = given ? given : "";
    const bool isRunMark = run.size() > 3 && run.substr(0, 3) == "run"
                           && run.find_first_not_of("0123456789", 3) == std::string_view::npos;
    return isRunMark ? std::string(run) : "pid" + std::to_string(getpid());
}

// Set once the process ends on a signal (SignalCleanup.h): no entry is named
// after it, so that what the clean-up removes stays removed.
inline std::atomic<bool>& EntryNamingStopped()
{
    static std::atomic<bool> stopped{false};
    return stopped;
}

// A name for an entry of this process in a shared folder: the prefix, the
// run's mark, the process id and a count of the names given, e.g.
// "zm-roic-run4242-4301-2". Once the process is ending on a signal, a thread
// that asks for a name waits for the end instead.
inline std::string TestEntryName(std::string_view prefix)
{
    static std::atomic<int32_t> given{0};
    while (EntryNamingStopped().load())
        pause();
    return std::string(prefix) + TestRunMark() + "-" + std::to_string(getpid()) + "-" + std::to_string(++given);
}

// Whether an entry's name is one TestEntryName gave in process `pid`: a mark
// (any run's or process's) as a word of its own, then the process id and a
// count. The process's own entries, whichever mark the run gave it.
inline bool IsEntryOfProcess(std::string_view name, pid_t pid)
{
    const std::string id = "-" + std::to_string(pid) + "-";
    const auto isSeparator = [](char c) { return c == '-' || c == '_' || c == '.'; };
    const auto digitsEnd = [&](size_t at) {
        while (at < name.size() && name[at] >= '0' && name[at] <= '9')
            ++at;
        return at;
    };
    for (size_t at = 0; at + 3 <= name.size(); ++at) {
        const std::string_view word = name.substr(at, 3);
        if ((at > 0 && !isSeparator(name[at - 1])) || (word != "run" && word != "pid"))
            continue;
        const size_t markEnd = digitsEnd(at + 3);
        if (markEnd == at + 3 || name.substr(markEnd, id.size()) != id)
            continue;
        const size_t countAt = markEnd + id.size();
        const size_t countEnd = digitsEnd(countAt);
        if (countEnd > countAt && (countEnd == name.size() || isSeparator(name[countEnd])))
            return true;
    }
    return false;
}

}  // namespace zmtest

#include "tests/support/GtestCaptureFile.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestRunMark.h"

#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr const char kGtestCaptureTemplate[] = "/tmp/gtest_captured_stream.XXXXXX";
constexpr const char kKeptPrefix[] = "/proc/self/fd/";

std::mutex g_KeptLock;
std::set<int>& KeptDescriptors()
{
    static std::set<int> kept;
    return kept;
}

template <typename Function>
Function SystemFunction(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The kept descriptor that name gives, or -1.
int KeptDescriptorOf(const char* name)
{
    if (!name || std::strncmp(name, kKeptPrefix, sizeof kKeptPrefix - 1) != 0)
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(name + sizeof kKeptPrefix - 1, &end, 10);
    std::lock_guard lock(g_KeptLock);
    return *end == '\0' && KeptDescriptors().count(int(fd)) ? int(fd) : -1;
}

// The capture file as a marked, unlinked file of the temporary folder; its
// descriptor for the caller, and its name written into `name` (as long as
// GoogleTest's template at most). -1 when it cannot be made.
int MakeUnnamedCapture(char* name, int (*systemMkstemp)(char*))
{
    std::string path = TemporaryFolder() + "/" + zmtest::TestEntryName("zm-gtest-capture-") + "-XXXXXX";
    const int fd = systemMkstemp(path.data());
    if (fd < 0)
        return -1;
    unlink(path.c_str());
    const int kept = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const std::string given = kKeptPrefix + std::to_string(kept);
    if (kept < 0 || given.size() >= sizeof kGtestCaptureTemplate) {
        if (kept >= 0)
            close(kept);
        close(fd);
        return -1;
    }
    {
        std::lock_guard lock(g_KeptLock);
        KeptDescriptors().insert(kept);
    }
    std::memcpy(name, given.c_str(), given.size() + 1);
    return fd;
}

}  // namespace

extern "C" int mkstemp(char* name)
{
    static const auto systemMkstemp = SystemFunction<int (*)(char*)>("mkstemp");
    if (std::strcmp(name, kGtestCaptureTemplate) == 0) {
        const int fd = MakeUnnamedCapture(name, systemMkstemp);
        if (fd >= 0)
            return fd;
    }
    return systemMkstemp(name);
}

extern "C" int remove(const char* name) noexcept
{
    static const auto systemRemove = SystemFunction<int (*)(const char*)>("remove");
    const int kept = KeptDescriptorOf(name);
    if (kept < 0)
        return systemRemove(name);
    {
        std::lock_guard lock(g_KeptLock);
        KeptDescriptors().erase(kept);
    }
    return close(kept);
}

namespace zmtest {

void KeepGtestCapturesInTheTemporaryFolder()
{
    // Nothing to set up: the program's mkstemp and remove above are the ones
    // GoogleTest calls once this file is linked in.
}

bool IsKeptGtestCapture(const char* name)
{
    return KeptDescriptorOf(name) >= 0;
}

}  // namespace zmtest

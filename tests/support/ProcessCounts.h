#pragma once
// What the process holds as the system counts it: open descriptors and
// threads, read from /proc. For the tests and benchmarks that look for
// what a piece of work leaves behind.
#include <cstddef>
#include <filesystem>
#include <system_error>

namespace zmtest {

// Entries of a folder; 0 when it cannot be read.
inline size_t FolderEntries(const char* folder)
{
    size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// The open descriptors of the process (the one that reads the folder
// meanwhile included).
inline size_t OpenDescriptors()
{
    return FolderEntries("/proc/self/fd");
}

inline size_t ProcessThreads()
{
    return FolderEntries("/proc/self/task");
}

}  // namespace zmtest

#pragma once
// The entries a test process made in the temporary folders and left there:
// those whose names TestEntryName gave in this process (TestRunMark.h).
#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zmtest {

// The folders the tests make entries in: the temporary folder ($TMPDIR, else
// /tmp), /tmp, /var/tmp and /dev/shm, each once.
std::vector<std::string> TestEntryFolders();

// The paths of process `pid`'s entries in the folders (not below them).
std::vector<std::string> TestEntriesOf(pid_t pid, const std::vector<std::string>& folders);

// This process's.
std::vector<std::string> OwnTestEntries(const std::vector<std::string>& folders);

// Removes them, folders with all they hold; the number found.
size_t RemoveOwnTestEntries(const std::vector<std::string>& folders);

}  // namespace zmtest

/*
 * Lists and removes what a process left in the temporary folders. Each folder is read one level
 * deep and IsEntryOfProcess decides by name and process id which entries count.
 */
#include "tests/support/OwnTestEntries.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestRunMark.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace zmtest {

std::vector<std::string> TestEntryFolders()
{
    std::vector<std::string> folders;
    for (const std::string& folder : {TemporaryFolder(), std::string("/tmp"), std::string("/var/tmp"), std::string("/dev/shm")}) {
        std::error_code ec;
        const std::string real = std::filesystem::weakly_canonical(folder, ec).string();
        // Resolved paths are compared, so a folder that links to another in the list is not
        // searched twice; one that cannot be resolved keeps its given spelling.
        const std::string& kept = ec ? folder : real;
        if (std::find(folders.begin(), folders.end(), kept) == folders.end())
            folders.push_back(kept);
    }
    return folders;
}

std::vector<std::string> TestEntriesOf(pid_t pid, const std::vector<std::string>& folders)
{
    std::vector<std::string> made;
    for (const std::string& folder : folders) {
        std::error_code ec;
        // A folder that cannot be read ends its own loop and the next one follows.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (IsEntryOfProcess(it->path().filename().string(), pid))
                made.push_back(it->path().string());
        }
    }
    return made;
}

std::vector<std::string> OwnTestEntries(const std::vector<std::string>& folders)
{
    return TestEntriesOf(getpid(), folders);
}

size_t RemoveOwnTestEntries(const std::vector<std::string>& folders)
{
    const std::vector<std::string> entries = OwnTestEntries(folders);
    for (const std::string& entry : entries) {
        std::error_code ignored;
        std::filesystem::remove_all(entry, ignored);
    }
    // Counts the entries found, even where a removal failed.
    return entries.size();
}

}  // namespace zmtest

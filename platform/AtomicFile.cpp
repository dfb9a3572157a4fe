/*
 * Replaces, appends to and reads whole files through POSIX calls. Replacing is left to
 * CFileReplacement, whose open, write and commit must succeed in that order. Appending goes to the
 * thread's open CReplaceGroup if there is one, and otherwise straight to the file.
 */
#include "platform/AtomicFile.h"

#include "platform/FileReplacement.h"
#include "platform/ReplaceGroup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

bool WriteFileAtomic(const std::string& path, std::string_view data)
{
    CFileReplacement file;
    return file.Open(path) >= 0 && file.Write(data) && file.Commit(true);
}

bool AppendFileChecked(const std::string& path, std::string_view data, bool durable)
{
    // Tested before the group is looked up, so a read-only target is refused for a grouped append
    // as well.
    if (CFileReplacement::IsReadOnly(CFileReplacement::ResolveTarget(path)))
        return false;
    if (CReplaceGroup* group = CReplaceGroup::Current())
        return group->Append(path, data);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    struct stat info {};
    // The size taken here, before anything is written, is the length a failed append is cut back
    // to.
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        ok = CFileReplacement::WriteAll(fd, data) && (!durable || fsync(fd) == 0);
        if (!ok && ftruncate(fd, info.st_size) != 0)
            ok = false;
    }
    // close stands first so that it runs even after a failure; its own error also fails the
    // append.
    ok = (close(fd) == 0) && ok;
    if (ok && durable)
        CFileReplacement::SyncFolderOf(path);
    return ok;
}

void IgnoreFileSizeSignal()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, nullptr);
}

bool ReadWholeFile(const std::string& path, std::string& data, size_t maxBytes)
{
    data.clear();
    // Non-blocking, so that opening a FIFO returns at once; the type is
    // checked on what was opened, not on the name.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st = {};
    // The size is compared first, so an oversized file is refused before any read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= maxBytes;
    char buffer[65536];
    while (ok) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        // A file that grows while it is read is cut off at the limit.
        if (data.size() + size_t(n) > maxBytes)
            ok = false;
        else
            data.append(buffer, size_t(n));
    }
    close(fd);
    if (!ok)
        data.clear();
    return ok;
}

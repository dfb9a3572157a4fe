/*
 * Writes a file's new contents to a hidden temporary beside it and renames that over the target,
 * so a reader finds either the old contents or the new. Open picks the target and creates the
 * temporary, Write fills it, and Commit closes it and then renames it or hands it to the open
 * group. Discard undoes an unfinished replacement; Open, the destructor and Commit's failures all
 * go through it. An empty m_Temporary beside an open m_Fd marks a device or pipe written in place,
 * with nothing to rename.
 */
#include "platform/FileReplacement.h"

#include "platform/ReplaceGroup.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<CFileReplacement::SyncFunction> g_SyncFunction{nullptr};

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // The slash itself is kept for a file in the root: "/a.txt" gives "/", while "data/a.txt"
    // gives "data".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a new, unique, hidden file beside target; -1 on failure.
int OpenTemporary(const std::string& target, std::string& name)
{
    static std::atomic<unsigned> serial{0};
    // For /data/a.txt, process 41 and serial 0 the name is /data/.a.txt.41-0.tmp; lying in the
    // target's folder keeps the later rename within one file system.
    const std::string stem = FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = stem + std::to_string(serial++) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Only a name already taken is worth another serial; any other error is returned at once
        // as -1.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

CFileReplacement::~CFileReplacement()
{
    Discard();
}

void CFileReplacement::SetSyncFunction(SyncFunction function)
{
    g_SyncFunction = function;
}

bool CFileReplacement::SyncFile(int fd)
{
    const SyncFunction function = g_SyncFunction.load();
    return (function ? function(fd) : ::fsync(fd)) == 0 || errno == EINVAL;
}

bool CFileReplacement::SyncFolderOf(const std::string& path)
{
    const int fd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::string CFileReplacement::ResolveTarget(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

bool CFileReplacement::IsReadOnly(const std::string& path)
{
    // Renaming over a file needs no right to write it, and the superuser
    // may write anything: a file without any write permission is refused
    // as writing it in place would be for anyone else.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0);
}

int CFileReplacement::Open(const std::string& path)
{
    Discard();
    if (path.empty() || path.back() == '/')
        return -1;
    const std::string target = ResolveTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (exists && (S_ISDIR(old.st_mode) || IsReadOnly(target)))
        return -1;
    if (exists && !S_ISREG(old.st_mode)) {
        m_Fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        return m_Fd;
    }
    m_Fd = OpenTemporary(target, m_Temporary);
    if (m_Fd < 0) {
        m_Temporary.clear();
        return -1;
    }
    // The umask has cut the mode given at creation, so the old file's permission bits are set
    // explicitly, before any data is written.
    if (exists && ::fchmod(m_Fd, old.st_mode & 07777) != 0) {
        Discard();
        return -1;
    }
    m_Target = target;
    return m_Fd;
}

bool CFileReplacement::WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(size_t(n));
    }
    return true;
}

bool CFileReplacement::Write(std::string_view data)
{
    return m_Fd >= 0 && WriteAll(m_Fd, data);
}

bool CFileReplacement::Commit(bool durable)
{
    if (m_Fd < 0)
        return false;
    const bool synced = !durable || SyncFile(m_Fd);
    // m_Fd is reset whatever close returns, so that Discard cannot close the same number again;
    // some file systems report a failed write only here.
    const int closed = ::close(m_Fd);
    m_Fd = -1;
    if (!synced || closed != 0) {
        Discard();
        return false;
    }
    if (m_Temporary.empty())
        return true;  // written in place
    if (CReplaceGroup* group = CReplaceGroup::Current()) {
        group->Hold(std::move(m_Temporary), std::move(m_Target));
        // A moved-from string may still hold text; once cleared, it cannot make a later Discard
        // unlink the file that the group now holds.
        m_Temporary.clear();
        m_Target.clear();
        return true;
    }
    if (::rename(m_Temporary.c_str(), m_Target.c_str()) != 0) {
        Discard();
        return false;
    }
    m_Temporary.clear();
    if (durable)
        SyncFolderOf(m_Target);
    m_Target.clear();
    return true;
}

void CFileReplacement::Discard()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
    m_Fd = -1;
    if (!m_Temporary.empty())
        ::unlink(m_Temporary.c_str());
    m_Temporary.clear();
    m_Target.clear();
}

/*
 * Collects finished temporary files with their targets and renames them together. A thread-local
 * pointer names the group in force; a temporary enters through Hold, Append extends the one
 * already held for a target, and Commit works through m_Entries in order. What was not committed
 * is unlinked by the destructor.
 */
#include "platform/ReplaceGroup.h"

#include "platform/AtomicFile.h"
#include "platform/FileReplacement.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

thread_local CReplaceGroup* t_Current = nullptr;

// Copies the regular file at from (when there is one) into fd.
bool CopyInto(int fd, const std::string& from)
{
    struct stat info {};
    // A missing file counts as an empty one: the copy succeeds with nothing written. Other stat
    // failures end it.
    if (::stat(from.c_str(), &info) != 0)
        return errno == ENOENT;
    std::string data;
    return ReadWholeFile(from, data, SIZE_MAX) && CFileReplacement::WriteAll(fd, data);
}

}  // namespace

CReplaceGroup::CReplaceGroup(bool durable) : m_Durable(durable), m_Active(t_Current == nullptr)
{
    // An inner group leaves t_Current alone, here and in the destructor, so the outer group stays
    // in force after the inner one ends.
    if (m_Active)
        t_Current = this;
}

CReplaceGroup::~CReplaceGroup()
{
    for (const ENTRY& entry : m_Entries)
        ::unlink(entry.temporary.c_str());
    if (m_Active)
        t_Current = nullptr;
}

CReplaceGroup* CReplaceGroup::Current()
{
    return t_Current;
}

void CReplaceGroup::Hold(std::string temporary, std::string target)
{
    m_Entries.push_back({std::move(temporary), std::move(target)});
}

const CReplaceGroup::ENTRY* CReplaceGroup::Find(const std::string& target) const
{
    for (const ENTRY& entry : m_Entries)
        if (entry.target == target)
            return &entry;
    return nullptr;
}

bool CReplaceGroup::StartCopy(const std::string& path)
{
    CFileReplacement copy;
    return copy.Open(path) >= 0 && CopyInto(copy.Handle(), CFileReplacement::ResolveTarget(path))
           && copy.Commit(false);
}

bool CReplaceGroup::Append(const std::string& path, std::string_view data)
{
    const std::string target = CFileReplacement::ResolveTarget(path);
    struct stat info {};
    // A device or pipe cannot be replaced: it is written as it is.
    const bool inPlace = !Find(target) && ::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
    // The last Find confirms that the copy's Commit handed its file to this group; without an
    // entry there is no temporary to open below.
    if (!inPlace && !Find(target) && (!StartCopy(path) || !Find(target)))
        return false;
    const int fd = ::open(inPlace ? target.c_str() : Find(target)->temporary.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = CFileReplacement::WriteAll(fd, data) && (!m_Durable || CFileReplacement::SyncFile(fd));
    // close stands first so that the descriptor is closed even after a failed write.
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool CReplaceGroup::Commit()
{
    bool ok = true;
    for (const ENTRY& entry : m_Entries) {
        if (ok && m_Durable) {
            const int fd = ::open(entry.temporary.c_str(), O_RDONLY | O_CLOEXEC);
            ok = fd >= 0 && CFileReplacement::SyncFile(fd);
            if (fd >= 0)
                ::close(fd);
        }
        // ok never turns true again: if the second of three files fails, the first stays renamed
        // and the second and third are unlinked.
        ok = ok && ::rename(entry.temporary.c_str(), entry.target.c_str()) == 0;
        if (!ok)
            ::unlink(entry.temporary.c_str());
        else if (m_Durable)
            CFileReplacement::SyncFolderOf(entry.target);
    }
    m_Entries.clear();
    return ok;
}

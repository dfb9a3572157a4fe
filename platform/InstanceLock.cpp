/*
 * Maps a guard name to a file and takes an flock on it, so that the open descriptor in m_Fd is the
 * lock itself. The file is left in place after unlocking: whether it exists says nothing, only the
 * kernel's lock on it counts.
 */
#include "platform/InstanceLock.h"

#include "platform/UserFolders.h"
#include "platform/WideText.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

std::string SafeGuardName(const std::u16string& name)
{
    std::string out;
    for (char16_t c : name) {
        const bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')
                          || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
        out += keep ? char(c) : '_';
    }
    return out.empty() ? std::string("_") : out;
}

std::string GuardPath(const std::u16string& name, const char* suffix)
{
    std::string dir = ToUtf8(GetRuntimeFolder());
    std::string file = SafeGuardName(name);
    // For user 1000 the name "a b" with the suffix ".lock" gives "/tmp/a_b-1000.lock".
    if (dir == "/tmp") {  // shared folder: keep users apart
        file += '-';
        file += std::to_string(getuid());
    }
    return dir + "/" + file + suffix;
}

CInstanceLock::~CInstanceLock()
{
    Unlock();
}

bool CInstanceLock::TryLock(const std::u16string& name)
{
    Unlock();
    const std::string path = GuardPath(name, ".lock");
    // O_CLOEXEC matters because a program started from here would otherwise inherit the descriptor
    // and keep the lock alive after this process ended.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_Fd = fd;
    return true;
}

void CInstanceLock::Unlock()
{
    if (m_Fd >= 0) {
        flock(m_Fd, LOCK_UN);
        close(m_Fd);
        m_Fd = -1;
    }
}

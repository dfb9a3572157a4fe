/*
 * Collects file names from a non-blocking inotify descriptor. Watch opens the descriptor and sets
 * the watch, or WatchEvents takes over a given one; ReadChanges then drains what is queued and
 * parses it into names. Both m_Fd and m_Watch are non-negative while watching. Once an event ends
 * the watch, ReadChanges closes the descriptor, and a new Watch is needed to go on.
 */
#include "platform/FolderNotify.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

// The last two are flags, not events: IN_ONLYDIR makes the watch fail on anything but a folder,
// and IN_EXCL_UNLINK drops events for files already unlinked from it.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO
                                    | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// Events after which the watch no longer tells what happens in the folder.
constexpr uint32_t kWatchEnded = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

// File systems whose changes may come from elsewhere, where no
// notification is raised: NFS, SMB and CIFS, Coda, AFS, 9P, Ceph, FUSE.
bool IsRemoteFileSystem(const std::string& folder)
{
    struct statfs info = {};
    // A folder that cannot be examined counts as remote, so Watch refuses it.
    if (::statfs(folder.c_str(), &info) != 0)
        return true;
    switch (uint32_t(info.f_type)) {
    case 0x6969u:      // NFS
    case 0x517Bu:      // SMB
    case 0xFF534D42u:  // CIFS
    case 0xFE534D42u:  // SMB2
    case 0x73757245u:  // Coda
    case 0x5346414Fu:  // AFS
    case 0x01021997u:  // 9P
    case 0x00C36400u:  // Ceph
    case 0x65735546u:  // FUSE
        return true;
    default:
        return false;
    }
}

}  // namespace

CFolderNotify::~CFolderNotify()
{
    Stop();
}

bool CFolderNotify::Watch(std::string_view folder)
{
    Stop();
    std::string path(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path.empty() || IsRemoteFileSystem(path))
        return false;
    m_Fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_Fd < 0)
        return false;
    m_Watch = ::inotify_add_watch(m_Fd, path.c_str(), kWatchedEvents);
    if (m_Watch < 0) {
        Stop();
        return false;
    }
    return true;
}

void CFolderNotify::WatchEvents(int fd)
{
    Stop();
    m_Fd = fd;
    // Any non-negative number would do here, as only its sign is tested.
    m_Watch = fd >= 0 ? 1 : -1;
}

void CFolderNotify::Stop()
{
    if (m_Fd >= 0)
        ::close(m_Fd);  // ends the watch with it
    m_Fd = -1;
    m_Watch = -1;
}

bool CFolderNotify::ReadChanges(std::vector<std::string>* names)
{
    if (!IsWatching())
        return false;
    bool whole = true;
    alignas(inotify_event) char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(m_Fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;  // EAGAIN: nothing more
        // A record is the header plus event.len name bytes: with a 16-byte header and a len of 16,
        // the next one starts 32 bytes on.
        for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            if (event.mask & IN_Q_OVERFLOW)
                whole = false;
            if (event.mask & kWatchEnded)
                m_Watch = -1;
            if (event.len > 0 && !(event.mask & IN_ISDIR)) {
                const char* name = buffer + at + sizeof(inotify_event);
                // The name is padded with null bytes up to event.len, so its real length is
                // measured.
                names->emplace_back(name, ::strnlen(name, event.len));
            }
            at += ssize_t(sizeof(inotify_event) + event.len);
        }
    }
    if (m_Watch < 0) {
        Stop();
        return false;
    }
    return whole;
}

#pragma once
// The system's change notification for one folder (inotify): the names of
// the files created, written, changed in their attributes, moved in or out
// or deleted in it since the last look, read without waiting. Stands in for
// the folder change notification of the Windows design.
//
// A folder on a network or user-space file system is not watched (changes
// made on another machine raise no notification there), nor is one when the
// system gives no more watches: Watch answers false and the caller looks at
// the folder itself. When the system's queue overflowed, or the watch ended
// (the folder deleted, moved or unmounted), ReadChanges answers false: the
// names read do not tell every change.
#include <string>
#include <string_view>
#include <vector>

class CFolderNotify {
public:
    CFolderNotify() = default;
    ~CFolderNotify();
    CFolderNotify(const CFolderNotify&) = delete;
    CFolderNotify& operator=(const CFolderNotify&) = delete;

    // Watches folder (UTF-8, with or without its last '/'), ending any watch
    // before. False when the folder cannot be watched.
    bool Watch(std::string_view folder);
    // Takes its events from fd (owned from now on) in place of the system's:
    // a test hands the events the system would send, an overflow of its
    // queue included. Ends any watch before.
    void WatchEvents(int fd);
    void Stop();
    bool IsWatching() const { return m_Fd >= 0 && m_Watch >= 0; }

    // Appends the names (without folder) that notifications came for since
    // the last call; a name may come more than once. False when changes may
    // have been missed: the queue overflowed, the watch ended, or nothing is
    // watched.
    bool ReadChanges(std::vector<std::string>* names);

private:
    int m_Fd = -1;
    int m_Watch = -1;
};

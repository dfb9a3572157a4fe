#pragma once
// The thumbnail strip's look at its folder: which image files came, went or
// changed since the last look, applied to the file list.
//
// Where the system notifies changes (CFolderNotify), a look reads only the
// names notified, so that it costs the same whatever the folder holds; a
// full look (the folder listed and every image file's time and size
// compared) runs only when notifications were lost, and, as a safety net,
// at most every minute and never for more than a thousandth of the time.
// Where the system does not (a network folder, no watch left), every look is
// a full look.
#include "app/FileList.h"
#include "platform/FolderNotify.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFolderFollow {
public:
    // Follows folder (ending with '/'; empty: none). Called before the list
    // is scanned, so that no change in between goes unseen.
    void Start(std::u16string_view folder);
    void Stop();
    // Takes the notifications that came in, without looking at the files:
    // cheap, so it runs between thumbnails too and the system's queue does
    // not overflow.
    void Collect();
    // Whether Collect took notifications of pictures, or found some lost:
    // a Check then has something to do.
    bool HasNews() const { return !m_Names.empty() || m_Missed; }
    // Brings list in line with the folder. Returns what changed.
    FOLDERCHANGES Check(CFileList& list);

    // Whether changes come by notification.
    bool IsNotified() const { return m_Notify.IsWatching(); }
    // The full looks so far; read from any thread.
    int64_t FullLooks() const { return m_FullLooks.load(); }
    // Whether to ask the system for notifications (the default); without,
    // every look is a full look.
    void UseNotification(bool use) { m_UseNotification = use; }

private:
    FOLDERCHANGES FullLook(CFileList& list);
    bool SafetyLookDue() const;

    std::u16string m_Folder;
    CFolderNotify m_Notify;
    std::vector<std::string> m_Names;  // notified since the last look
    bool m_Missed = false;             // notifications were lost since
    bool m_UseNotification = true;
    uint32_t m_LastFullLook = 0;  // GetTickCount at its start
    uint32_t m_FullLookMs = 0;    // what it took
    std::atomic<int64_t> m_FullLooks{0};
};

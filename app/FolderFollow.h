#pragma once
// The thumbnail strip's look at its folder: which image files came, went or
// changed since the last look, applied to the file list.
//
// Where the system notifies changes (CFolderNotify), a look reads only the
// names notified, so that it costs the same whatever the folder holds; a
// full look (the folder listed and every image file's time and size
// compared) runs only when notifications were lost, and, as a safety net,
// at most every minute and never for more than a thousandth of the time.
// Where the system does not (a network folder, no watch left), the full
// look is paced by its own cost: the next comes kPaceShare times the last
// one's time after its start, and never sooner than the least gap (the
// strip's FolderTime), so that following the folder takes a small share of
// a core however many files it holds. Such a folder is watched again at
// each of those looks, in case the system can watch it now.
//
// The look also tells whether the folder can be read (Access): a folder
// that is missing or refuses its listing has no files, and once it can be
// read again its cache is opened anew before its files come in.
#include "app/FileList.h"
#include "platform/FolderNotify.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Whether a folder can be listed.
enum FOLDERACCESS : int32_t {
    FOLDER_READABLE,
    FOLDER_MISSING,     // no such folder (or not a folder)
    FOLDER_UNREADABLE,  // it is there, its listing is refused
};

class CFolderFollow {
public:
    // A full look without notification waits this many times as long as
    // the last one took, from its start.
    static constexpr uint32_t kPaceShare = 100;
    static constexpr uint32_t kDefaultLeastGapMs = 500;

    // Whether folder (ending with '/') can be listed.
    static FOLDERACCESS Probe(std::u16string_view folder);

    // Follows folder (ending with '/'; empty: none). Called before the list
    // is scanned, so that no change in between goes unseen.
    void Start(std::u16string_view folder);
    void Stop();
    // Takes the notifications that came in, without looking at the files:
    // cheap, so it runs between thumbnails too and the system's queue does
    // not overflow.
    void Collect();
    // Whether a Check has something to do: Collect took notifications of
    // pictures, or found some lost, or, without notification, a full look
    // is due.
    bool HasNews() const;
    // Brings list in line with the folder. Returns what changed.
    FOLDERCHANGES Check(CFileList& list);

    // Whether changes come by notification.
    bool IsNotified() const { return m_Notify.IsWatching(); }
    // The full looks so far; read from any thread.
    int64_t FullLooks() const { return m_FullLooks.load(); }
    // What the last look (or Start) found of the folder; read from any
    // thread.
    FOLDERACCESS Access() const { return FOLDERACCESS(m_Access.load()); }
    // Whether to ask the system for notifications (the default); without,
    // every look is a full look.
    void UseNotification(bool use) { m_UseNotification = use; }
    // The least time between two full looks without notification.
    void SetLeastGap(uint32_t ms) { m_LeastGapMs = ms; }
    // The time from a full look's start to the next without notification;
    // read from any thread.
    uint32_t PacedGap() const;
    // The system's notification, for a test that hands it events.
    CFolderNotify& Notify() { return m_Notify; }

private:
    FOLDERCHANGES FullLook(CFileList& list);
    bool SafetyLookDue() const;
    bool PacedLookDue() const;

    std::u16string m_Folder;
    CFolderNotify m_Notify;
    std::vector<std::string> m_Names;  // notified since the last look
    bool m_Missed = false;             // notifications were lost since
    bool m_UseNotification = true;
    // Set and read by the following thread; read by others for PacedGap.
    std::atomic<uint32_t> m_LeastGapMs{kDefaultLeastGapMs};
    uint32_t m_LastFullLook = 0;            // GetTickCount at its start
    std::atomic<uint32_t> m_FullLookMs{0};  // what it took
    std::atomic<int64_t> m_FullLooks{0};
    std::atomic<int32_t> m_Access{FOLDER_READABLE};
};

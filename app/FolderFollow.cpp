#include "app/FolderFollow.h"

#include "app/ThumbnailCache.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

constexpr uint32_t kSafetyLookMs = 60000;
// A safety look waits this many times as long as the last full look took.
constexpr uint32_t kSafetyLookShare = 1000;

// What a failed listing says of the folder.
FOLDERACCESS AccessAfter(const std::error_code& error)
{
    if (!error)
        return FOLDER_READABLE;
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return FOLDER_MISSING;
    return FOLDER_UNREADABLE;
}

}  // namespace

FOLDERACCESS CFolderFollow::Probe(std::u16string_view folder)
{
    std::error_code error;
    std::filesystem::directory_iterator it(std::filesystem::path(ToUtf8(folder)), error);
    return AccessAfter(error);
}

void CFolderFollow::Start(std::u16string_view folder)
{
    m_Folder = std::u16string(folder);
    m_Names.clear();
    m_Missed = false;
    m_LastFullLook = GetTickCount();
    m_FullLookMs = 0;
    m_Access = m_Folder.empty() ? FOLDER_READABLE : Probe(m_Folder);
    m_Notify.Stop();
    if (!m_Folder.empty() && m_UseNotification)
        m_Notify.Watch(ToUtf8(m_Folder));
}

void CFolderFollow::Stop()
{
    m_Notify.Stop();
    m_Folder.clear();
    m_Names.clear();
}

void CFolderFollow::Collect()
{
    if (m_Notify.IsWatching() && !m_Notify.ReadChanges(&m_Names))
        m_Missed = true;
    // Names of files that are not pictures (the cache file, say) wait for
    // nothing.
    std::erase_if(m_Names, [](const std::string& name) { return !IsImageFileName(FromUtf8(name)); });
}

bool CFolderFollow::HasNews() const
{
    return !m_Names.empty() || m_Missed || (!m_Folder.empty() && !m_Notify.IsWatching() && PacedLookDue());
}

bool CFolderFollow::SafetyLookDue() const
{
    const uint32_t wait = std::max(kSafetyLookMs, m_FullLookMs.load() * kSafetyLookShare);
    return GetTickCount() - m_LastFullLook >= wait;
}

uint32_t CFolderFollow::PacedGap() const
{
    return std::max(m_LeastGapMs.load(), m_FullLookMs.load() * kPaceShare);
}

bool CFolderFollow::PacedLookDue() const
{
    return GetTickCount() - m_LastFullLook >= PacedGap();
}

FOLDERCHANGES CFolderFollow::Check(CFileList& list)
{
    if (m_Folder.empty())
        return {};
    Collect();
    if (!m_Notify.IsWatching()) {
        // Notifications lost (the watch ended: the folder removed or moved,
        // say) call for a look now; else the looks are paced.
        if (!m_Missed && !PacedLookDue())
            return {};
        // The folder may be back, or watchable now.
        if (m_UseNotification)
            m_Notify.Watch(ToUtf8(m_Folder));
        return FullLook(list);
    }
    if (m_Missed || SafetyLookDue())
        return FullLook(list);
    if (m_Names.empty())
        return {};
    std::sort(m_Names.begin(), m_Names.end());
    m_Names.erase(std::unique(m_Names.begin(), m_Names.end()), m_Names.end());
    std::vector<FILESTATE> files;
    for (const std::string& name : m_Names) {
        FILESTATE file;
        file.Path = m_Folder + FromUtf8(name);
        file.Exists = FileStamp(file.Path, &file.Stamp);
        file.Touched = true;
        files.push_back(std::move(file));
    }
    m_Names.clear();
    return list.ApplyFolderState(files, false);
}

FOLDERCHANGES CFolderFollow::FullLook(CFileList& list)
{
    const uint32_t start = GetTickCount();
    // What was notified is in the full look too.
    m_Names.clear();
    m_Missed = false;
    std::vector<std::u16string> paths;
    std::vector<FILESTATE> files;
    std::error_code error;
    // A folder that cannot be read has no files: the list empties.
    if (CFileList::ListImageFiles(m_Folder, &paths, &error)) {
        for (std::u16string& path : paths) {
            FILESTATE file;
            file.Exists = FileStamp(path, &file.Stamp);
            file.Path = std::move(path);
            files.push_back(std::move(file));
        }
    }
    const FOLDERACCESS access = AccessAfter(error);
    // A folder that can be read again: its cache may have come with it, and
    // is read before its pictures come in, which then take their records as
    // at a scan.
    const bool back = access == FOLDER_READABLE && FOLDERACCESS(m_Access.exchange(access)) != FOLDER_READABLE;
    if (back)
        list.OpenCache(m_Folder + kThumbCacheName);
    const FOLDERCHANGES changes = list.ApplyFolderState(files, true, back);
    ++m_FullLooks;
    m_LastFullLook = start;
    m_FullLookMs = GetTickCount() - start;
    return changes;
}

#include "app/FolderFollow.h"

#include "platform/TickCount.h"
#include "platform/WideText.h"

#include <algorithm>

namespace {

constexpr uint32_t kSafetyLookMs = 60000;
// A safety look waits this many times as long as the last full look took.
constexpr uint32_t kSafetyLookShare = 1000;

}  // namespace

void CFolderFollow::Start(std::u16string_view folder)
{
    m_Folder = std::u16string(folder);
    m_Names.clear();
    m_Missed = false;
    m_LastFullLook = GetTickCount();
    m_FullLookMs = 0;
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

bool CFolderFollow::SafetyLookDue() const
{
    const uint32_t wait = std::max(kSafetyLookMs, m_FullLookMs * kSafetyLookShare);
    return GetTickCount() - m_LastFullLook >= wait;
}

FOLDERCHANGES CFolderFollow::Check(CFileList& list)
{
    if (m_Folder.empty())
        return {};
    Collect();
    if (!m_Notify.IsWatching() && m_UseNotification) {
        // Lost (the folder removed or moved, say): watched again when it is
        // back; the full look below tells what happened meanwhile.
        m_Missed = true;
        m_Notify.Watch(ToUtf8(m_Folder));
    }
    if (!m_Notify.IsWatching() || m_Missed || SafetyLookDue())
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
    // A folder that cannot be read has no files: the list empties.
    if (CFileList::ListImageFiles(m_Folder, &paths)) {
        for (std::u16string& path : paths) {
            FILESTATE file;
            file.Exists = FileStamp(path, &file.Stamp);
            file.Path = std::move(path);
            files.push_back(std::move(file));
        }
    }
    const FOLDERCHANGES changes = list.ApplyFolderState(files, true);
    ++m_FullLooks;
    m_LastFullLook = start;
    m_FullLookMs = GetTickCount() - start;
    return changes;
}

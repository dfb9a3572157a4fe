#include "app/FileList.h"

#include "app/ThumbnailImage.h"
#include "imaging/ImageFile.h"
#include "measure/MeasurementTrailer.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>

namespace {

constexpr const char16_t* kImageExtensions[] = {u".bmp", u".jpg", u".jpeg", u".gif", u".png", u".tif", u".tiff"};

// The wide form of a file name, or empty when it is not valid UTF-8.
std::u16string WideFileName(const std::string& name)
{
    std::u16string wide = FromUtf8(name);
    return ToUtf8(wide) == name ? wide : std::u16string();
}

bool EntryNeedsThumbnail(const FILEENTRY& entry, bool visibleOnly)
{
    return !entry.m_Done && (!visibleOnly || entry.m_Visible);
}

}  // namespace

bool CompareFileEntries(const FILEENTRY& a, const FILEENTRY& b)
{
    return a.m_Path < b.m_Path;
}

bool IsImageFileName(std::u16string_view path)
{
    const std::u16string terminated(path);
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                       [&](const char16_t* ext) { return HasExtension(terminated.c_str(), ext); });
}

std::u16string_view FileNameOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

CFileList::~CFileList()
{
    Clear();
}

// ---- entries ------------------------------------------------------------------

std::unique_ptr<FILEENTRY> CFileList::NewEntry(std::u16string_view path, const CDibImage* image) const
{
    auto entry = std::make_unique<FILEENTRY>();
    entry->m_Id = int32_t(GetTickCount() * uint32_t(std::rand()));
    entry->m_Path = std::u16string(path);
    if (image) {
        entry->m_HasMeasurements = HasMeasurementTrailer(entry->m_Path.c_str());
        MakeThumbnail(*image, m_ThumbWidth, m_ThumbHeight, &entry->m_Thumbnail);
        entry->m_Done = 1;
    }
    return entry;
}

FILEENTRY* CFileList::AddFile(std::u16string_view path, const CDibImage* image)
{
    std::unique_ptr<FILEENTRY> entry = NewEntry(path, image);
    std::lock_guard<std::mutex> guard(m_Lock);
    entry->m_Position = GetCount();
    m_Entries.push_back(std::move(entry));
    return m_Entries.back().get();
}

int CFileList::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Entries.clear();
    return 1;
}

FILEENTRY* CFileList::GetAt(int32_t n) const
{
    if (n < 0 || n >= GetCount())
        return nullptr;
    return m_Entries[size_t(n)].get();
}

int CFileList::RebuildIndex()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        m_Entries[i]->m_Position = int32_t(i);
    return m_Entries.empty() ? 0 : 1;
}

void CFileList::SortAndRenumber()
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        std::sort(m_Entries.begin(), m_Entries.end(),
                  [](const auto& a, const auto& b) { return CompareFileEntries(*a, *b); });
    }
    RebuildIndex();
    ClearSelection();
}

void CFileList::ClearSelection()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const auto& entry : m_Entries)
        entry->m_Selected = 0;
}

// ---- folders ------------------------------------------------------------------

bool CFileList::ListImageFiles(std::u16string_view folder, std::vector<std::u16string>* paths)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator it(fs::path(ToUtf8(folder)), error);
    if (error)
        return false;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return false;
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::u16string name = WideFileName(it->path().filename().string());
        if (!name.empty() && IsImageFileName(name))
            paths->push_back(std::u16string(folder) + name);
    }
    return true;
}

int CFileList::ScanFolder(std::u16string_view folder)
{
    std::vector<std::u16string> paths;
    ListImageFiles(folder, &paths);
    std::vector<std::unique_ptr<FILEENTRY>> entries;
    for (const std::u16string& path : paths)
        entries.push_back(NewEntry(path, nullptr));
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Entries = std::move(entries);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        m_Entries[i]->m_Position = int32_t(i);
    return 1;
}

int32_t CFileList::RescanFolder(std::u16string_view folder, bool withThumbnails)
{
    std::vector<std::u16string> paths;
    if (!ListImageFiles(folder, &paths) || paths.empty()) {
        Clear();
        return 0;
    }
    std::unordered_set<std::u16string> known;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (const auto& entry : m_Entries)
            known.insert(entry->m_Path);
    }
    int32_t added = 0;
    for (const std::u16string& path : paths) {
        if (known.count(path))
            continue;
        std::unique_ptr<FILEENTRY> entry = NewEntry(path, nullptr);
        if (withThumbnails) {
            entry->m_Done = 1;
            if (LoadThumbnail(path.c_str(), m_ThumbWidth, m_ThumbHeight, &entry->m_Thumbnail))
                entry->m_HasMeasurements = HasMeasurementTrailer(path.c_str());
        }
        std::lock_guard<std::mutex> guard(m_Lock);
        entry->m_Position = GetCount();
        m_Entries.push_back(std::move(entry));
        ++added;
    }
    return added;
}

int32_t CFileList::RemoveVanished()
{
    // The entries stay while their files are looked for: only this thread
    // removes them.
    std::vector<const FILEENTRY*> gone;
    std::vector<std::pair<const FILEENTRY*, std::string>> paths;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        for (const auto& entry : m_Entries)
            paths.emplace_back(entry.get(), ToUtf8(entry->m_Path));
    }
    for (const auto& [entry, path] : paths) {
        std::error_code error;
        if (!std::filesystem::exists(path, error))
            gone.push_back(entry);
    }
    if (gone.empty())
        return 0;
    std::lock_guard<std::mutex> guard(m_Lock);
    std::erase_if(m_Entries, [&](const auto& entry) {
        return std::find(gone.begin(), gone.end(), entry.get()) != gone.end();
    });
    return int32_t(gone.size());
}

// ---- thumbnails ---------------------------------------------------------------

bool CFileList::OpenCache(std::u16string_view cachePath)
{
    return m_Cache.Open(cachePath);
}

bool CFileList::ReadCachedThumbnail(int32_t key, std::u16string_view name)
{
    return m_Cache.Find(key, name) >= 0;
}

void CFileList::ResetCache(std::u16string_view cachePath)
{
    m_Cache.Reset(cachePath);
}

bool CFileList::FitsThumbBox(const CDibImage& thumbnail) const
{
    return thumbnail.m_Width <= m_ThumbWidth && thumbnail.m_Height <= m_ThumbHeight;
}

void CFileList::MakeEntryThumbnail(std::u16string_view path, CDibImage* thumbnail, int32_t* hasMeasurements)
{
    const std::u16string_view name = FileNameOf(path);
    if (m_Cache.HasRecords()) {
        const int32_t record = m_Cache.Find(ThumbNameKey(name), name);
        if (record >= 0) {
            m_Cache.Consume(record);
            // A cached picture larger than the strip's box is built anew.
            if (m_Cache.Decode(record, thumbnail) && FitsThumbBox(*thumbnail)) {
                *hasMeasurements = m_Cache.Record(record).HasMeasurements ? 1 : 0;
                return;
            }
            thumbnail->Destroy();
        }
    }
    const std::u16string file(path);
    if (!LoadThumbnail(file.c_str(), m_ThumbWidth, m_ThumbHeight, thumbnail))
        return;
    *hasMeasurements = HasMeasurementTrailer(file.c_str()) ? 1 : 0;
    m_Cache.Append(name, *thumbnail, *hasMeasurements);
}

FILEENTRY* CFileList::BuildNextThumbnail(bool visibleOnly)
{
    FILEENTRY* entry = nullptr;
    std::u16string path;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        const auto it = std::find_if(m_Entries.begin(), m_Entries.end(),
                                     [&](const auto& e) { return EntryNeedsThumbnail(*e, visibleOnly); });
        if (it != m_Entries.end()) {
            entry = it->get();
            path = entry->m_Path;
        }
    }
    if (!entry) {
        ResetCache(std::u16string(m_Cache.Path()));
        return nullptr;
    }
    CDibImage thumbnail;
    int32_t hasMeasurements = 0;
    MakeEntryThumbnail(path, &thumbnail, &hasMeasurements);
    std::lock_guard<std::mutex> guard(m_Lock);
    if (!thumbnail.IsEmpty())
        entry->m_Thumbnail.Copy(&thumbnail);
    entry->m_HasMeasurements = hasMeasurements;
    entry->m_Done = 1;
    return entry;
}

/*
 * Keeps the list of a folder's pictures and makes their thumbnails one at a time, from a cache
 * file or from the pictures themselves. Scans fill m_Entries, which owns the entries; m_Held
 * points at those that hold a picture now, limited to a range around the view. BuildNextThumbnail
 * picks work under m_Lock, does the slow file work without it, and stores the result under the
 * lock again. The cache is used outside m_Lock throughout. Code that adds, removes or resets
 * entries must keep m_Held, m_Sorted and m_PendingFrom in step.
 */
#include "app/FileList.h"

#include "app/ThumbnailImage.h"
#include "imaging/ImageFile.h"
#include "measure/MeasurementTrailer.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unordered_set>

namespace {

constexpr const char16_t* kImageExtensions[] = {u".bmp", u".jpg", u".jpeg", u".gif", u".png", u".tif", u".tiff"};

// The wide form of a file name, or empty when it is not valid UTF-8.
std::u16string WideFileName(const std::string& name)
{
    std::u16string wide = FromUtf8(name);
    // The round trip is the test: a name that does not convert back to the same bytes could not be
    // opened again through its wide path.
    return ToUtf8(wide) == name ? wide : std::u16string();
}

// An entry shown without its thumbnail: not built yet, or built and not
// held.
bool NeedsPicture(const FILEENTRY& entry)
{
    // A failed entry is left out, or NextWork would offer the same unreadable picture over and
    // over.
    return !entry.m_Done || (!entry.m_Failed && !entry.HasThumbnail());
}

// The picture to hold, taken from picture: null when it is empty.
std::unique_ptr<CDibImage> HeldPicture(CDibImage& picture)
{
    if (picture.IsEmpty())
        return nullptr;
    auto held = std::make_unique<CDibImage>();
    // The swap hands the pixels over without a copy and leaves the caller's picture empty.
    held->Swap(picture);
    return held;
}

}  // namespace

bool CompareFileEntries(const FILEENTRY& a, const FILEENTRY& b)
{
    // FindEntry's binary search compares paths the same way, so the two must change together.
    return a.m_Path < b.m_Path;
}

bool IsImageFileName(std::u16string_view path)
{
    // HasExtension is given a plain pointer, and a view need not end in a null character, hence
    // the copy.
    const std::u16string terminated(path);
    return std::any_of(std::begin(kImageExtensions), std::end(kImageExtensions),
                       [&](const char16_t* ext) { return HasExtension(terminated.c_str(), ext); });
}

std::u16string_view FileNameOf(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u'/');
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

bool FileStamp(std::u16string_view path, int64_t* stamp)
{
    struct stat info = {};
    if (::stat(ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    const uint64_t time = uint64_t(info.st_mtim.tv_sec) * 1000000000u + uint64_t(info.st_mtim.tv_nsec);
    // Size and time are mixed so that a change of either shows in the stamp. Zero is reserved for
    // an entry whose stamp is not known, so a mix of 0, as from time 0 and size 0, is stored as 1.
    const uint64_t mixed = time ^ (uint64_t(info.st_size) * 0x9E3779B97F4A7C15u);
    *stamp = mixed == 0 ? 1 : int64_t(mixed);
    return true;
}

CFileList::~CFileList()
{
    Clear();
}

// ---- entries ------------------------------------------------------------------

std::unique_ptr<FILEENTRY> CFileList::NewEntry(std::u16string path, const CDibImage* image) const
{
    auto entry = std::make_unique<FILEENTRY>();
    entry->m_Id = int32_t(GetTickCount() * uint32_t(std::rand()));
    entry->m_Path = std::move(path);
    // With the image at hand the entry is finished here; without it the thumbnail is left to
    // BuildNextThumbnail.
    if (image) {
        entry->m_HasMeasurements = HasMeasurementTrailer(entry->m_Path.c_str());
        CDibImage thumbnail;
        MakeThumbnail(*image, m_ThumbWidth, m_ThumbHeight, &thumbnail);
        entry->m_Thumbnail = HeldPicture(thumbnail);
        entry->m_Done = 1;
        entry->m_Failed = entry->HasThumbnail() ? 0 : 1;
    }
    return entry;
}

// Appends the entry and updates the lists that depend on it. The caller holds m_Lock.
void CFileList::PushEntry(std::unique_ptr<FILEENTRY> entry)
{
    entry->m_Position = GetCount();
    if (entry->HasThumbnail())
        m_Held.push_back(entry.get());
    // Appending "/p/a.jpg" after "/p/b.jpg" clears the flag, and so does a repeated path, because
    // the comparison is strict. FindEntry then searches linearly until the next sort.
    if (!m_Entries.empty() && !CompareFileEntries(*m_Entries.back(), *entry))
        m_Sorted = false;
    m_Entries.push_back(std::move(entry));
}

template <class PREDICATE>
int32_t CFileList::EraseEntries(PREDICATE gone)
{
    // The pointers go first: gone reads the entries through them, and they would dangle once
    // m_Entries has destroyed its share. The caller holds m_Lock.
    std::erase_if(m_Held, [&](const FILEENTRY* entry) { return gone(*entry); });
    const size_t erased = std::erase_if(m_Entries, [&](const auto& entry) { return gone(*entry); });
    // Erasing shifts later entries down. With m_PendingFrom at 5 and entry 2 erased, the
    // unfinished entry 5 becomes 4 and would be skipped.
    if (erased > 0)
        m_PendingFrom = 0;
    return int32_t(erased);
}

FILEENTRY* CFileList::AddFile(std::u16string_view path, const CDibImage* image)
{
    // Built before the lock is taken, since scaling the image may take long. The returned pointer
    // stays good until the entry is removed, because growing the vector moves only the owning
    // pointers.
    std::unique_ptr<FILEENTRY> entry = NewEntry(std::u16string(path), image);
    std::lock_guard<std::mutex> guard(m_Lock);
    PushEntry(std::move(entry));
    return m_Entries.back().get();
}

int CFileList::Clear()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Held.clear();
    m_Entries.clear();
    m_PendingFrom = 0;
    m_Sorted = true;
    return 1;
}

FILEENTRY* CFileList::GetAt(int32_t n) const
{
    if (n < 0 || n >= GetCount())
        return nullptr;
    return m_Entries[size_t(n)].get();
}

// Takes no lock itself: ApplyFolderState calls it with m_Lock held, and a std::mutex cannot be
// locked twice by one thread.
FILEENTRY* CFileList::FindEntry(std::u16string_view path) const
{
    const auto byPath = [](const auto& entry, std::u16string_view p) { return entry->m_Path < p; };
    const auto it = m_Sorted ? std::lower_bound(m_Entries.begin(), m_Entries.end(), path, byPath)
                             : std::find_if(m_Entries.begin(), m_Entries.end(),
                                            [&](const auto& entry) { return entry->m_Path == path; });
    // The binary search yields the first path not less than the wanted one, which may be a
    // different file, so equality is checked for both searches.
    return it != m_Entries.end() && (*it)->m_Path == path ? it->get() : nullptr;
}

int CFileList::RebuildIndex()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (size_t i = 0; i < m_Entries.size(); ++i)
        m_Entries[i]->m_Position = int32_t(i);
    m_PendingFrom = 0;
    // Has to follow the renumbering, as it judges each held picture by its entry's m_Position.
    DropOutsideView();
    return m_Entries.empty() ? 0 : 1;
}

void CFileList::SortAndRenumber()
{
    {
        // The inner block releases the lock before RebuildIndex and ClearSelection, which each
        // take it themselves.
        std::lock_guard<std::mutex> guard(m_Lock);
        if (!m_Sorted)
            std::sort(m_Entries.begin(), m_Entries.end(),
                      [](const auto& a, const auto& b) { return CompareFileEntries(*a, *b); });
        m_Sorted = true;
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

bool CFileList::ListImageFiles(std::u16string_view folder, std::vector<std::u16string>* paths,
                               std::error_code* error)
{
    namespace fs = std::filesystem;
    std::error_code ignored;
    std::error_code& failure = error ? *error : ignored;
    failure.clear();
    fs::directory_iterator it(fs::path(ToUtf8(folder)), failure);
    if (failure)
        return false;
    for (; it != fs::directory_iterator(); it.increment(failure)) {
        if (failure)
            return false;
        // Kept apart from failure, so that one entry whose type cannot be read is skipped without
        // ending the scan.
        std::error_code typeError;
        if (!it->is_regular_file(typeError))
            continue;
        const std::u16string name = WideFileName(it->path().filename().string());
        // The name is appended to the folder as given, so the folder must end in a slash: "/p/"
        // and "a.jpg" make "/p/a.jpg".
        if (!name.empty() && IsImageFileName(name))
            paths->push_back(std::u16string(folder) + name);
    }
    return true;
}

int CFileList::ScanFolder(std::u16string_view folder)
{
    std::vector<std::u16string> paths;
    // The answer is not looked at: a folder that cannot be opened leaves paths empty and so gives
    // an empty list.
    ListImageFiles(folder, &paths);
    // In path order at once, compared past their common folder: the list
    // is then not sorted again.
    const size_t skip = folder.size();
    std::sort(paths.begin(), paths.end(), [skip](const std::u16string& a, const std::u16string& b) {
        return std::u16string_view(a).substr(skip) < std::u16string_view(b).substr(skip);
    });
    std::vector<std::unique_ptr<FILEENTRY>> entries;
    entries.reserve(paths.size());
    for (std::u16string& path : paths)
        entries.push_back(NewEntry(std::move(path), nullptr));
    std::lock_guard<std::mutex> guard(m_Lock);
    // Cleared by hand, not through Clear, which would lock again. Emptying and refilling under one
    // lock keeps other threads from seeing a half-filled list.
    m_Held.clear();
    m_Entries.clear();
    m_Sorted = true;
    m_PendingFrom = 0;
    for (auto& entry : entries)
        PushEntry(std::move(entry));
    return 1;
}

// Adds the pictures that are not listed yet and returns their number. Entries whose files are gone
// stay, unless the folder cannot be opened or holds no picture, which empties the list.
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
            // Done is set even when loading fails; m_Failed then records that there is no picture
            // to wait for.
            entry->m_Done = 1;
            CDibImage thumbnail;
            if (LoadThumbnail(path.c_str(), m_ThumbWidth, m_ThumbHeight, &thumbnail))
                entry->m_HasMeasurements = HasMeasurementTrailer(path.c_str());
            entry->m_Thumbnail = HeldPicture(thumbnail);
            entry->m_Failed = entry->HasThumbnail() ? 0 : 1;
        }
        // Locked for each entry, so that the list stays usable while the next thumbnail is loaded.
        std::lock_guard<std::mutex> guard(m_Lock);
        PushEntry(std::move(entry));
        m_PendingFrom = 0;
        ++added;
    }
    return added;
}

int32_t CFileList::RemoveVanished()
{
    // The entries stay while their files are looked for: only this thread
    // removes them.
    std::vector<const FILEENTRY*> gone;
    // The paths are copied under the lock, so that the file system is asked without holding it.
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
    return EraseEntries(
        [&](const FILEENTRY& entry) { return std::find(gone.begin(), gone.end(), &entry) != gone.end(); });
}

// Brings the list in line with the reported files. With complete set, files stands for the whole
// folder, and entries it does not mention are removed as well; otherwise those are left alone.
FOLDERCHANGES CFileList::ApplyFolderState(const std::vector<FILESTATE>& files, bool complete, bool freshCache)
{
    FOLDERCHANGES changes;
    std::vector<std::u16string> renewed;  // names whose cache records no longer tell
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        // Removal is only noted in the loop and done once at the end, so the entry pointers stay
        // valid throughout.
        std::unordered_set<const FILEENTRY*> gone, seen;
        for (const FILESTATE& file : files) {
            FILEENTRY* entry = FindEntry(file.Path);
            if (!file.Exists) {
                if (entry)
                    gone.insert(entry);
                continue;
            }
            if (!entry) {
                std::unique_ptr<FILEENTRY> added = NewEntry(file.Path, nullptr);
                added->m_Stamp = file.Stamp;
                seen.insert(added.get());
                PushEntry(std::move(added));
                m_PendingFrom = 0;
                // A new file may bear the name of an earlier one, so unless the cache is fresh its
                // old records are given up too.
                if (!freshCache)
                    renewed.emplace_back(FileNameOf(file.Path));
                ++changes.Added;
                continue;
            }
            seen.insert(entry);
            const bool known = entry->m_Stamp != 0;
            // A touched file counts as changed unless its known stamp is the same. An untouched
            // one counts only when a known stamp differs; with stamp 0 it just takes over the
            // reported stamp and keeps its thumbnail.
            const bool changed = file.Touched ? !(known && entry->m_Stamp == file.Stamp)
                                              : known && entry->m_Stamp != file.Stamp;
            if (changed) {
                DropThumbnail(entry);
                // Puts the entry back among the unfinished ones, and resetting m_PendingFrom below
                // lets NextWork find it again.
                entry->m_Done = entry->m_Failed = entry->m_HasMeasurements = 0;
                entry->m_CacheRecord = -1;
                m_PendingFrom = 0;
                renewed.emplace_back(FileNameOf(file.Path));
                ++changes.Changed;
            }
            entry->m_Stamp = file.Stamp;
        }
        // With entries a, b and c and a complete report of a and b, c is removed; in a partial
        // report it stays.
        changes.Removed = EraseEntries([&](const FILEENTRY& entry) {
            return gone.count(&entry) > 0 || (complete && seen.count(&entry) == 0);
        });
    }
    for (const std::u16string& name : renewed)
        m_Cache.ConsumeName(name);
    return changes;
}

// ---- thumbnails ---------------------------------------------------------------

bool CFileList::OpenCache(std::u16string_view cachePath)
{
    UnsettleCache();
    return m_Cache.Open(cachePath);
}

bool CFileList::ReadCachedThumbnail(int32_t key, std::u16string_view name)
{
    THUMBSTAMP stamp;
    // Tells whether the cache has a record matching the picture's present stamp; no image is
    // handed out. A picture whose stamp cannot be read gives false.
    return ThumbStampOf(m_Cache.PicturePath(name), &stamp) && m_Cache.Find(key, name, stamp) >= 0;
}

void CFileList::ResetCache(std::u16string_view cachePath)
{
    UnsettleCache();
    m_Cache.Reset(cachePath);
}

void CFileList::UnsettleCache()
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Lets CompactCache look again the next time there is no work; otherwise it returns at once.
    m_CacheSettled = false;
}

void CFileList::CompactCache()
{
    const int32_t records = m_Cache.RecordCount();
    std::vector<int32_t> keep;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_CacheSettled)
            return;
        // Set before the entries are checked, so that idle calls do not repeat the walk.
        // BuildNextThumbnail clears it after each entry it finishes.
        m_CacheSettled = true;
        for (const auto& entry : m_Entries) {
            if (!entry->m_Done)
                return;  // which records are dead is known once every entry is done
            if (entry->m_CacheRecord >= 0 && entry->m_CacheRecord < records)
                keep.push_back(entry->m_CacheRecord);
        }
    }
    // Sorted and without repeats, as the binary searches and the count of live records below need
    // it.
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    // Records of pictures removed or changed: once they are as many as the
    // live ones, the file is written anew without them.
    const auto mostlyDead = [&] { return size_t(records) > keep.size() && size_t(records) - keep.size() >= keep.size(); };
    // Of 10 records, 5 live ones leave 5 dead and the file is rewritten; 6 live ones leave 4 and
    // it is not. An empty cache never qualifies.
    if (!mostlyDead())
        return;
    // Records of pictures that are not listed but still unchanged are spared as well. The test is
    // repeated because keep has grown: 3 live and 4 unchanged of 10 leave only 3 dead, and nothing
    // is rewritten.
    KeepUnchangedPictures(&keep);
    if (!mostlyDead() || !m_Cache.Compact(keep))
        return;
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const auto& entry : m_Entries) {
        // A record's new number is its place in keep: with 2, 5 and 9 kept, record 5 becomes 1. An
        // entry whose record was not kept gets -1.
        const auto it = std::lower_bound(keep.begin(), keep.end(), entry->m_CacheRecord);
        entry->m_CacheRecord = it != keep.end() && *it == entry->m_CacheRecord ? int32_t(it - keep.begin()) : -1;
    }
}

void CFileList::KeepUnchangedPictures(std::vector<int32_t>* keep) const
{
    // The first held numbers stay sorted while others are added behind them, so only that part is
    // searched. Both parts ascend, which is what the merge at the end requires.
    const ptrdiff_t held = ptrdiff_t(keep->size());
    for (int32_t i = 0; i < m_Cache.RecordCount(); ++i) {
        const THUMBINDEX& record = m_Cache.Record(i);
        THUMBSTAMP now;
        if (!std::binary_search(keep->begin(), keep->begin() + held, i) && !record.Name.empty()
            && record.Stamp.IsKnown() && ThumbStampOf(m_Cache.PicturePath(record.Name), &now) && now == record.Stamp)
            keep->push_back(i);
    }
    std::inplace_merge(keep->begin(), keep->begin() + held, keep->end());
}

bool CFileList::FitsThumbBox(const CDibImage& thumbnail) const
{
    return thumbnail.m_Width <= m_ThumbWidth && thumbnail.m_Height <= m_ThumbHeight;
}

void CFileList::SetView(int32_t first, int32_t count)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_ViewFirst = std::max(first, 0);
    m_ViewCount = std::max(count, 0);
    DropOutsideView();
}

void CFileList::SetHeldAround(int32_t entries)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    m_HeldAround = std::max(entries, 0);
    DropOutsideView();
}

int32_t CFileList::HeldThumbnails() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return int32_t(m_Held.size());
}

bool CFileList::IsHeldPosition(int32_t position) const
{
    // With the view at 20, 10 cells and 5 held around, positions 15 to 34 qualify. The 64-bit sums
    // keep large values from overflowing.
    return int64_t(position) >= int64_t(m_ViewFirst) - m_HeldAround
           && int64_t(position) < int64_t(m_ViewFirst) + m_ViewCount + m_HeldAround;
}

void CFileList::DropThumbnail(FILEENTRY* entry)
{
    entry->m_Thumbnail.reset();
    // An entry without a picture must not stay in m_Held, whose size is reported as the number of
    // held thumbnails. The caller holds m_Lock.
    std::erase(m_Held, entry);
}

void CFileList::DropOutsideView()
{
    std::erase_if(m_Held, [&](FILEENTRY* entry) {
        if (IsHeldPosition(entry->m_Position))
            return false;
        // Only the picture goes; the entry stays done and keeps its cache record, so NeedsPicture
        // asks for it again when the view returns.
        entry->m_Thumbnail.reset();
        return true;
    });
}

// Chooses the next entry: shown cells first, then those near the view, then the first unfinished
// one. An empty result means there is nothing to do. The caller holds m_Lock.
CFileList::THUMBWORK CFileList::NextWork(bool visibleOnly)
{
    const int32_t count = GetCount();
    // Path and record number are copied, so that MakeWork can run without the lock.
    const auto work = [&](int32_t position, bool picture) {
        const FILEENTRY& entry = *m_Entries[size_t(position)];
        return THUMBWORK{m_Entries[size_t(position)].get(), entry.m_Path, entry.m_CacheRecord, entry.m_Done != 0,
                         picture};
    };
    // The shown cells.
    const int32_t viewEnd = std::min(m_ViewFirst + m_ViewCount, count);
    for (int32_t p = m_ViewFirst; p < viewEnd; ++p) {
        const FILEENTRY& entry = *m_Entries[size_t(p)];
        if (NeedsPicture(entry) && (!visibleOnly || entry.m_Visible))
            return work(p, true);
    }
    if (visibleOnly)
        return {};
    // Those a scroll of a line or a page brings next, after first.
    for (int32_t d = 0; d < 2 * m_ViewCount; ++d) {
        // For a view of 20 to 29 the order is 30, 19, 31, 18 and so on, up to two pages each way
        // and within the held range.
        for (const int32_t p : {m_ViewFirst + m_ViewCount + d, m_ViewFirst - 1 - d})
            if (p >= 0 && p < count && IsHeldPosition(p) && NeedsPicture(*m_Entries[size_t(p)]))
                return work(p, true);
    }
    // The first entry not done.
    while (m_PendingFrom < m_Entries.size() && m_Entries[m_PendingFrom]->m_Done)
        ++m_PendingFrom;
    // Every entry gets finished in the end, but outside the held range no picture is asked for, so
    // a cached record need not be decoded.
    if (m_PendingFrom < m_Entries.size())
        return work(int32_t(m_PendingFrom), IsHeldPosition(int32_t(m_PendingFrom)));
    return {};
}

bool CFileList::DecodeRecord(int32_t record, CDibImage* thumbnail) const
{
    // A cached picture larger than the strip's box is built anew.
    if (m_Cache.Decode(record, thumbnail) && FitsThumbBox(*thumbnail))
        return true;
    // Clears what a failed or oversized decode left behind, so that the caller does not take it
    // for a result.
    thumbnail->Destroy();
    return false;
}

// Fills result from a matching cache record or, failing that, from the picture file. Runs without
// m_Lock and works on copies, never on the entry.
void CFileList::MakeWork(const THUMBWORK& work, THUMBRESULT* result)
{
    const std::u16string_view name = FileNameOf(work.Path);
    const int32_t key = ThumbNameKey(name);
    // Only a record made from the picture as it is now is taken.
    THUMBSTAMP stamp;
    ThumbStampOf(work.Path, &stamp);
    // A done entry's record, unless the cache was read anew since.
    int32_t record = -1;
    // The name is compared because a number may mean another record after the cache was reopened.
    // A done entry whose record no longer fits goes straight to the picture file.
    if (work.Done && work.Record >= 0 && work.Record < m_Cache.RecordCount()
        && m_Cache.Record(work.Record).Name == name)
        record = work.Record;
    else if (!work.Done && (record = m_Cache.Find(key, name, stamp)) >= 0)
        m_Cache.Consume(record);
    while (record >= 0) {
        result->Record = record;
        result->HasMeasurements = m_Cache.Record(record).HasMeasurements ? 1 : 0;
        if (!work.Picture || DecodeRecord(record, &result->Thumbnail))
            return;
        // A record that does not decode: an older one of the name, else the
        // file itself.
        if ((record = m_Cache.Find(key, name, stamp)) >= 0)
            m_Cache.Consume(record);
    }
    result->Record = -1;
    result->HasMeasurements = 0;
    result->Made = true;
    // Taken before loading: if the file changes meanwhile, the stored stamp is the older one, and
    // the next folder report shows the difference.
    FileStamp(work.Path, &result->Stamp);
    if (!LoadThumbnail(work.Path.c_str(), m_ThumbWidth, m_ThumbHeight, &result->Thumbnail)) {
        result->Failed = true;
        return;
    }
    result->HasMeasurements = HasMeasurementTrailer(work.Path.c_str()) ? 1 : 0;
    // A picture written while it was read gets no record: the thumbnail may
    // show neither what it was nor what it is.
    THUMBSTAMP after;
    // Without a known stamp no record is written either, since it could not be matched to the
    // picture later.
    if (stamp.IsKnown() && ThumbStampOf(work.Path, &after) && after == stamp)
        m_Cache.Append(name, result->Thumbnail, result->HasMeasurements, stamp, &result->Record);
}

// Does one piece of work and returns its entry, or null when none is left. made tells whether the
// picture file itself had to be read, as opposed to a cache record.
FILEENTRY* CFileList::BuildNextThumbnail(bool visibleOnly, bool* made)
{
    if (made)
        *made = false;
    THUMBWORK work;
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        work = NextWork(visibleOnly);
    }
    if (!work.Entry) {
        // Having no work is the moment to shrink the cache file.
        CompactCache();
        return nullptr;
    }
    THUMBRESULT result;
    // The lock is free during this step and work.Entry is used again after it, so no other thread
    // may remove entries meanwhile.
    MakeWork(work, &result);
    if (made)
        *made = result.Made;
    std::lock_guard<std::mutex> guard(m_Lock);
    m_CacheSettled = false;
    FILEENTRY* entry = work.Entry;
    entry->m_CacheRecord = result.Record;
    entry->m_HasMeasurements = result.HasMeasurements;
    entry->m_Failed = result.Failed ? 1 : 0;
    // Set for failures too, so that the search for unfinished entries moves on.
    entry->m_Done = 1;
    if (result.Stamp != 0)
        entry->m_Stamp = result.Stamp;
    // The view may have moved meanwhile.
    if (!result.Thumbnail.IsEmpty() && IsHeldPosition(entry->m_Position)) {
        // An entry that already holds a picture is in m_Held and must not be listed twice; its
        // picture is just replaced.
        if (!entry->HasThumbnail())
            m_Held.push_back(entry);
        entry->m_Thumbnail = HeldPicture(result.Thumbnail);
    }
    return entry;
}

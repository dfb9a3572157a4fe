#pragma once
// The image files of the current folder, in name order, each with a small
// 24-bit thumbnail; shared by the main window, the image windows and the
// thumbnail strip. The strip's worker thread builds the thumbnails and
// follows the folder, so the list has a lock (m_Lock): every method here
// takes it for its own changes, and a reader on another thread holds it
// around GetAt and GetCount and while it uses an entry. The lock is never
// held while a file is loaded or decoded.
//
// Thumbnails stay between runs in the folder's cache file "ThumbNail"
// (CThumbnailCache). Decoded thumbnails are held only around the strip's
// shown cells (SetView): an entry further away keeps the cache record of its
// thumbnail, which is read again when the entry comes into view, so that
// the list's memory does not grow with its thumbnails. The list is held by
// the application object, below the windows, so it lives with it in app/.
#include "app/ThumbnailCache.h"
#include "imaging/DibImage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

struct FILEENTRY {
    int32_t m_Id = 0;        // GetTickCount() x rand() at creation
    int32_t m_Position = 0;  // index in the list, renumbered by RebuildIndex
    // 24 bits; null until built, and while not held: only the entries
    // around the strip's view hold one, so that an entry costs little more
    // than its path.
    std::unique_ptr<CDibImage> m_Thumbnail;
    std::u16string m_Path;   // full path of the file
    int32_t m_Selected = 0;
    int32_t m_HasMeasurements = 0;
    int32_t m_Done = 0;     // thumbnail built, or the attempt failed
    int32_t m_Visible = 0;  // in the strip's visible row
    int32_t m_CacheRecord = -1;  // the cache record holding the thumbnail, -1 none
    int32_t m_Failed = 0;        // the picture could not be read: no thumbnail
    int64_t m_Stamp = 0;         // FileStamp of the file when last looked at, 0 unknown

    bool HasThumbnail() const { return m_Thumbnail != nullptr; }
};

// One image file of a folder as a look at the folder found it.
struct FILESTATE {
    std::u16string Path;
    bool Exists = false;   // a regular file
    int64_t Stamp = 0;     // its FileStamp
    bool Touched = false;  // a change notification came for it
};

// What a look at the folder changed in the list.
struct FOLDERCHANGES {
    int32_t Added = 0;
    int32_t Removed = 0;
    int32_t Changed = 0;  // files whose thumbnails are made again
};

// Orders entries by path, comparing UTF-16 units.
bool CompareFileEntries(const FILEENTRY& a, const FILEENTRY& b);
// Whether the path's extension is one the list takes (".bmp", ".jpg",
// ".jpeg", ".gif", ".png", ".tif", ".tiff", without regard to case).
bool IsImageFileName(std::u16string_view path);
// The name and extension of a path, without its folder.
std::u16string_view FileNameOf(std::u16string_view path);
// Whether path is a regular file; stamp receives a value of its modification
// time and size (never 0) that changes when either does.
bool FileStamp(std::u16string_view path, int64_t* stamp);

class CFileList {
public:
    CFileList() = default;
    ~CFileList();
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    // Thumbnail box in pixels; set by the settings loader.
    int32_t m_ThumbWidth = 0;
    int32_t m_ThumbHeight = 0;
    mutable std::mutex m_Lock;

    // Appends an entry; with an image, also its thumbnail, has-measurements
    // flag and done. Returns the entry.
    FILEENTRY* AddFile(std::u16string_view path, const CDibImage* image = nullptr);
    // Frees every entry with its thumbnail. Returns 1.
    int Clear();
    // Entry n, or null outside the list. The caller holds m_Lock while
    // other threads may change the list.
    FILEENTRY* GetAt(int32_t n) const;
    int32_t GetCount() const { return int32_t(m_Entries.size()); }
    // Numbers the entries 0, 1, 2, ...; 0 for an empty list, else 1.
    int RebuildIndex();
    // Sorts by path (CompareFileEntries), renumbers and clears the selection.
    void SortAndRenumber();
    void ClearSelection();

    // The image file paths of folder (ending with '/'); false when it cannot
    // be read, with the reason in error when given.
    static bool ListImageFiles(std::u16string_view folder, std::vector<std::u16string>* paths,
                               std::error_code* error = nullptr);
    // Lists the image files of folder (ending with '/'); clears the list
    // when there is none or the folder cannot be read. Returns 1.
    int ScanFolder(std::u16string_view folder);
    // Adds the image files of folder not in the list yet (paths compared
    // exactly), with their thumbnails when asked; clears the list when the
    // folder holds no image file or cannot be read. Returns the number added.
    int32_t RescanFolder(std::u16string_view folder, bool withThumbnails);
    // Removes the entries whose files are gone. Returns the number removed.
    int32_t RemoveVanished();
    // Brings the list in line with what a look at the folder found: files
    // gone are removed, new ones added at the end (to be sorted), and the
    // thumbnail of a file that changed (a notification came for it and its
    // stamp is not the one known, or its known stamp differs) is made
    // again. With complete, files is the whole folder and entries not in it
    // are removed too. Cache records of the names added or changed are not
    // used any more: they show what the file was; with freshCache (the
    // cache was just read anew, as for a scan) those of names added are.
    // Runs on the thread that builds the thumbnails.
    FOLDERCHANGES ApplyFolderState(const std::vector<FILESTATE>& files, bool complete, bool freshCache = false);

    // The folder's cache (see CThumbnailCache).
    bool OpenCache(std::u16string_view cachePath);
    // Whether a record of key and name made from the picture of that name
    // (beside the cache file) as it is now is still to be taken.
    bool ReadCachedThumbnail(int32_t key, std::u16string_view name);
    void ResetCache(std::u16string_view cachePath);
    const CThumbnailCache& Cache() const { return m_Cache; }

    // The strip's shown cells, positions first to first + count - 1: their
    // thumbnails come before all others. Decoded thumbnails are held only
    // for the entries within HeldAround positions of them; the others are
    // dropped now.
    void SetView(int32_t first, int32_t count);
    static constexpr int32_t kDefaultHeldAround = 256;
    void SetHeldAround(int32_t entries);
    // The entries that hold a decoded thumbnail.
    int32_t HeldThumbnails() const;

    // Gives one entry its thumbnail and returns it, or null when none needs
    // one. In turn: a shown entry (marked visible too, with visibleOnly)
    // without its thumbnail, one of the entries within two views around
    // them, and (without visibleOnly) the first entry not done. A thumbnail
    // is read from the cache when it holds one made from the file as it is
    // now (same size, modification and status-change times), else made from
    // the file, which then gets a cache record; made, when given, says which.
    // An entry outside the held positions only takes its cache record (or
    // drops the thumbnail made). With none left to do, the cache may be
    // written anew without its dead records (CompactCache). Runs on one
    // thread at a time; entries are removed only by that thread or while it
    // is held.
    FILEENTRY* BuildNextThumbnail(bool visibleOnly, bool* made = nullptr);

private:
    // What BuildNextThumbnail works on, taken under the lock.
    struct THUMBWORK {
        FILEENTRY* Entry = nullptr;
        std::u16string Path;
        int32_t Record = -1;   // the entry's record, when done
        bool Done = false;
        bool Picture = false;  // the decoded thumbnail is wanted
    };
    // And what it made of it.
    struct THUMBRESULT {
        CDibImage Thumbnail;
        int32_t Record = -1;
        int32_t HasMeasurements = 0;
        int64_t Stamp = 0;
        bool Failed = false;
        bool Made = false;  // from the file
    };
    THUMBWORK NextWork(bool visibleOnly);
    void MakeWork(const THUMBWORK& work, THUMBRESULT* result);
    // The thumbnail of record (consumed), decoded; false when it does not
    // decode or does not fit the strip's box.
    bool DecodeRecord(int32_t record, CDibImage* thumbnail) const;

    // Once every entry is done: writes the cache anew without the records
    // no entry holds when they are as many as those held (once after each
    // change of the entries' thumbnails).
    void CompactCache();
    // Adds to keep (ascending) the records not in it whose pictures are there
    // as they were when the records were made (a folder listed only in part).
    void KeepUnchangedPictures(std::vector<int32_t>* keep) const;
    void UnsettleCache();

    // Whether a thumbnail fits the strip's box (m_ThumbWidth x m_ThumbHeight).
    bool FitsThumbBox(const CDibImage& thumbnail) const;
    // A new entry (not yet in the list).
    std::unique_ptr<FILEENTRY> NewEntry(std::u16string path, const CDibImage* image) const;
    // Under m_Lock: the entry of path, or null.
    FILEENTRY* FindEntry(std::u16string_view path) const;
    // Under m_Lock: appends an entry and keeps the held thumbnails' account.
    void PushEntry(std::unique_ptr<FILEENTRY> entry);
    // Under m_Lock: removes the entries for which gone says so.
    template <class PREDICATE>
    int32_t EraseEntries(PREDICATE gone);
    // Under m_Lock: whether position lies within the held positions.
    bool IsHeldPosition(int32_t position) const;
    // Under m_Lock: drops the thumbnails held outside the held positions.
    void DropOutsideView();
    void DropThumbnail(FILEENTRY* entry);

    std::vector<std::unique_ptr<FILEENTRY>> m_Entries;
    std::vector<FILEENTRY*> m_Held;  // the entries holding a decoded thumbnail
    int32_t m_ViewFirst = 0;
    int32_t m_ViewCount = 0;
    int32_t m_HeldAround = kDefaultHeldAround;
    size_t m_PendingFrom = 0;  // every entry before it is done
    bool m_Sorted = true;      // entries in path order
    bool m_CacheSettled = false;  // CompactCache looked since the last thumbnail
    CThumbnailCache m_Cache;
};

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
// (CThumbnailCache). The list is held by the application object, below the
// windows, so it lives with it in app/.
#include "app/ThumbnailCache.h"
#include "imaging/DibImage.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct FILEENTRY {
    int32_t m_Id = 0;        // GetTickCount() x rand() at creation
    int32_t m_Position = 0;  // index in the list, renumbered by RebuildIndex
    CDibImage m_Thumbnail;   // 24 bits, empty until built
    std::u16string m_Path;   // full path of the file
    int32_t m_Selected = 0;
    int32_t m_HasMeasurements = 0;
    int32_t m_Done = 0;     // thumbnail built, or the attempt failed
    int32_t m_Visible = 0;  // in the strip's visible row
};

// Orders entries by path, comparing UTF-16 units.
bool CompareFileEntries(const FILEENTRY& a, const FILEENTRY& b);
// Whether the path's extension is one the list takes (".bmp", ".jpg",
// ".jpeg", ".gif", ".png", ".tif", ".tiff", without regard to case).
bool IsImageFileName(std::u16string_view path);
// The name and extension of a path, without its folder.
std::u16string_view FileNameOf(std::u16string_view path);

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

    // Lists the image files of folder (ending with '/'); clears the list
    // when there is none or the folder cannot be read. Returns 1.
    int ScanFolder(std::u16string_view folder);
    // Adds the image files of folder not in the list yet (paths compared
    // exactly), with their thumbnails when asked; clears the list when the
    // folder holds no image file or cannot be read. Returns the number added.
    int32_t RescanFolder(std::u16string_view folder, bool withThumbnails);
    // Removes the entries whose files are gone. Returns the number removed.
    int32_t RemoveVanished();

    // The folder's cache (see CThumbnailCache).
    bool OpenCache(std::u16string_view cachePath);
    // Reads headers until one matches key and name; true on a match.
    bool ReadCachedThumbnail(int32_t key, std::u16string_view name);
    void ResetCache(std::u16string_view cachePath);
    const CThumbnailCache& Cache() const { return m_Cache; }

    // Builds the thumbnail of the first entry not done (and visible, with
    // visibleOnly): from the cache when it holds the file, else from the
    // file, which then gets a cache record. Returns the entry, or null when
    // none needs one (the cache's records are then dropped). Runs on one
    // thread at a time; entries are removed only by that thread or while it
    // is held.
    FILEENTRY* BuildNextThumbnail(bool visibleOnly);

private:
    // The image file paths of folder; false when it cannot be read.
    static bool ListImageFiles(std::u16string_view folder, std::vector<std::u16string>* paths);
    // Whether a thumbnail fits the strip's box (m_ThumbWidth x m_ThumbHeight).
    bool FitsThumbBox(const CDibImage& thumbnail) const;
    // A new entry (not yet in the list).
    std::unique_ptr<FILEENTRY> NewEntry(std::u16string_view path, const CDibImage* image) const;
    // The thumbnail of path: from the cache when the cached picture fits
    // the strip's box, else from the file.
    void MakeEntryThumbnail(std::u16string_view path, CDibImage* thumbnail, int32_t* hasMeasurements);

    std::vector<std::unique_ptr<FILEENTRY>> m_Entries;
    CThumbnailCache m_Cache;
};

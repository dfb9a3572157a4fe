#pragma once
// The image files of the current folder, with their thumbnails, shared by the
// main window, the image windows and the thumbnail strip.
#include <cstdint>
#include <string>
#include <vector>

struct FILEENTRY {
    std::u16string path;
};

class CFileList {
public:
    CFileList() = default;
    ~CFileList();
    CFileList(const CFileList&) = delete;
    CFileList& operator=(const CFileList&) = delete;

    // Thumbnail size in pixels; set by the settings loader.
    int32_t m_ThumbWidth = 0;
    int32_t m_ThumbHeight = 0;

    // Frees every entry with its thumbnail and empties the index.
    void Clear();
    size_t Count() const { return m_Entries.size(); }

private:
    std::vector<FILEENTRY> m_Entries;
};

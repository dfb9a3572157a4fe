#pragma once
// Which keys of a key store exist: a key exists when a section of the file
// has its path or a path below it. A path is a row of levels: it is cut at
// each backslash that a name follows ("a\b" has the levels "a" and "b",
// "a\\b" the levels "a\" and "b", so nothing lies below "a" there). Each
// level name (compared as the profile rules compare names) is given a
// number once; the sections' paths are kept as rows of numbers sorted row by
// row, so that the paths below a key follow each other and a look-up is a
// binary search. The work and the memory grow with the number of levels in
// the file, however deep or wide its paths.
#include "platform/ProfileIndex.h"

#include <cstdint>
#include <string_view>
#include <vector>

class CKeyStoreIndex {
public:
    // Indexes normal key paths (KeyStore.h); the views must outlive the index.
    void Build(const std::vector<std::u16string_view>& paths);
    // Whether the normal path is one of the paths or lies above one (the
    // empty path, the root, always).
    bool Exists(std::u16string_view path) const;

private:
    struct ROW {
        uint32_t first = 0, count = 0;  // in m_Levels
    };
    static constexpr uint32_t kNoNumber = UINT32_MAX;

    // The level's number, given it when new.
    uint32_t Number(const PROFILENAME& level);
    // The slot that holds the level's number, or the free slot where it goes.
    size_t SlotOf(const PROFILENAME& level) const;
    void AddPath(std::u16string_view path, std::u16string_view previous);
    // The row's level numbers, or false when a level is no level of any path.
    bool RowOf(std::u16string_view path, std::vector<uint32_t>& row) const;
    bool Less(ROW a, ROW b) const;

    std::vector<PROFILENAME> m_Names;  // the level names by number
    std::vector<uint32_t> m_Slots;     // open addressing by hash: numbers, kNoNumber free
    std::vector<uint32_t> m_Levels;    // every path's level numbers in turn
    std::vector<ROW> m_Rows;           // sorted, each once
};

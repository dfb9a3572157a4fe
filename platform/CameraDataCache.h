#pragma once
// Camera data files as they were parsed, kept by the stamp of the file: a
// camera opened again does not read and check its unchanged files again.
// Only a settled stamp vouches for a parse (see CAMERADATASTAMP), and the
// file must have been read after the stamp was taken, so that a change in
// between gives another stamp next time. Shared by every thread.
#include "platform/CameraDataFile.h"

#include <cstddef>
#include <mutex>
#include <vector>

class CCameraDataCache {
public:
    // What a file of this stamp gave for the request, or as a register
    // list; false when it was not kept (or the file has changed since).
    bool FindValues(const CAMERADATASTAMP& stamp, const CAMERADATAREQUEST& request,
                    std::vector<uint32_t>& values) const;
    bool FindRows(const CAMERADATASTAMP& stamp, std::vector<CAMERADATAROW>& rows) const;
    // Keeps what the file gave; an unsettled stamp keeps nothing. What the
    // same file gave before for the same question is replaced.
    void KeepValues(const CAMERADATASTAMP& stamp, const CAMERADATAREQUEST& request,
                    const std::vector<uint32_t>& values);
    void KeepRows(const CAMERADATASTAMP& stamp, const std::vector<CAMERADATAROW>& rows);

    // The process's own.
    static CCameraDataCache& Shared();

private:
    struct ENTRY {
        CAMERADATASTAMP stamp;
        bool list = false;
        CAMERADATAREQUEST request;  // empty for a list
        std::vector<uint32_t> values;
        std::vector<CAMERADATAROW> rows;
    };
    static constexpr size_t kEntries = 64;

    // The entry of the file's path for the request (null: a list), or null. Under the lock.
    const ENTRY* Find(const CAMERADATASTAMP& stamp, const CAMERADATAREQUEST* request) const;
    // That entry when the stamp is settled and the file unchanged since, or null. Under the lock.
    const ENTRY* Current(const CAMERADATASTAMP& stamp, const CAMERADATAREQUEST* request) const;
    void Keep(ENTRY entry);

    mutable std::mutex m_Lock;
    std::vector<ENTRY> m_Entries;
    size_t m_Next = 0;  // the entry a full cache gives up next
};

/*
 * Remembers parsed camera data in a list of at most kEntries entries, searched from the front.
 * Lookups go through Current, which demands an unchanged stamp, while storing goes through Find,
 * which matches path and question alone. One mutex guards the entries and the replacement
 * position.
 */
#include "platform/CameraDataCache.h"

#include <utility>

CCameraDataCache& CCameraDataCache::Shared()
{
    static CCameraDataCache cache;
    return cache;
}

const CCameraDataCache::ENTRY* CCameraDataCache::Find(const CAMERADATASTAMP& stamp,
                                                       const CAMERADATAREQUEST* request) const
{
    for (const ENTRY& entry : m_Entries) {
        // A null request matches list entries only, and a real request matches value entries only,
        // so the two kinds never answer for each other.
        if (entry.stamp.path == stamp.path && entry.list == !request && (!request || entry.request == *request))
            return &entry;
    }
    return nullptr;
}

const CCameraDataCache::ENTRY* CCameraDataCache::Current(const CAMERADATASTAMP& stamp,
                                                          const CAMERADATAREQUEST* request) const
{
    const ENTRY* entry = stamp.settled ? Find(stamp, request) : nullptr;
    return entry && entry->stamp == stamp ? entry : nullptr;
}

bool CCameraDataCache::FindValues(const CAMERADATASTAMP& stamp, const CAMERADATAREQUEST& request,
                                  std::vector<uint32_t>& values) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const ENTRY* entry = Current(stamp, &request);
    // Copied while the lock is held, because another thread's Keep may overwrite the entry once it
    // is released.
    if (entry)
        values = entry->values;
    return entry != nullptr;
}

bool CCameraDataCache::FindRows(const CAMERADATASTAMP& stamp, std::vector<CAMERADATAROW>& rows) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    const ENTRY* entry = Current(stamp, nullptr);
    if (entry)
        rows = entry->rows;
    return entry != nullptr;
}

void CCameraDataCache::KeepValues(const CAMERADATASTAMP& stamp, const CAMERADATAREQUEST& request,
                                  const std::vector<uint32_t>& values)
{
    if (stamp.settled)
        Keep(ENTRY{stamp, false, request, values, {}});
}

void CCameraDataCache::KeepRows(const CAMERADATASTAMP& stamp, const std::vector<CAMERADATAROW>& rows)
{
    if (stamp.settled)
        Keep(ENTRY{stamp, true, {}, {}, rows});
}

void CCameraDataCache::Keep(ENTRY entry)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Find ignores whether the file has changed, so a newer parse overwrites the outdated one
    // instead of sitting beside it.
    if (const ENTRY* same = Find(entry.stamp, entry.list ? nullptr : &entry.request)) {
        m_Entries[size_t(same - m_Entries.data())] = std::move(entry);
        return;
    }
    if (m_Entries.size() < kEntries) {
        m_Entries.push_back(std::move(entry));
        return;
    }
    // Slots are given up in turn, 0 to 63 and then 0 again, regardless of how recently they were
    // used.
    m_Entries[m_Next] = std::move(entry);
    m_Next = (m_Next + 1) % kEntries;
}

/*
 * Holds the entries through unique_ptr, so appending or removing moves only pointers and an
 * entry's address stays good until that entry itself is removed.
 */
#include "app/ProfileList.h"

int32_t CProfileList::Append()
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_Entries.push_back(std::make_unique<PROFILEENTRY>());
    return int32_t(m_Entries.size()) - 1;
}

void CProfileList::Remove(int32_t index)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    if (index >= 0 && index < int32_t(m_Entries.size()))
        m_Entries.erase(m_Entries.begin() + index);
}

void CProfileList::RemoveLast()
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    if (!m_Entries.empty())
        m_Entries.pop_back();
}

int32_t CProfileList::Count() const
{
    // Takes no lock, as At does, because the caller already holds m_Lock and a std::shared_mutex
    // must not be locked twice by one thread.
    return int32_t(m_Entries.size());
}

PROFILEENTRY* CProfileList::At(int32_t index) const
{
    if (index < 0 || index >= int32_t(m_Entries.size()))
        return nullptr;
    return m_Entries[size_t(index)].get();
}

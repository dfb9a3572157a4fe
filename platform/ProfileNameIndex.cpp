/*
 * Maintains two tables that must change together: m_Slots leads from a name's tag to its first
 * position, and m_Links, indexed by position, leads on to the duplicates. AddNew grows the slots
 * before more than half are used, and the probe loops rely on that, since a free slot is what ends
 * a fruitless probe. m_Names counts occupied slots, so duplicates leave it alone.
 */
#include "platform/ProfileNameIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

constexpr size_t kFewestSlots = 8;

}  // namespace

void CProfileNameIndex::Clear()
{
    m_Slots.clear();
    m_Links.clear();
    m_Names = 0;
    m_Shift = 32;
}

void CProfileNameIndex::Reserve(size_t names)
{
    // Rounded up to a power of two because Next masks with the size less one: 5 names ask for 10
    // slots and get 16.
    const size_t slots = std::bit_ceil(std::max(kFewestSlots, names * 2));
    if (slots > m_Slots.size())
        Rehash(slots);
}

void CProfileNameIndex::Chain(size_t position, uint32_t last)
{
    if (position >= m_Links.size())
        m_Links.resize(position + 1);
    m_Links[position] = LINK{kNone, last};
}

void CProfileNameIndex::AddNew(size_t hash, size_t position)
{
    Chain(position, uint32_t(position));
    if ((m_Names + 1) * 2 > m_Slots.size())
        Rehash(std::max(kFewestSlots, m_Slots.size() * 2));
    Place(SLOT{Tag(hash), uint32_t(position)});
    ++m_Names;
}

void CProfileNameIndex::Place(const SLOT& entry)
{
    size_t slot = Home(entry.tag);
    while (m_Slots[slot].first != kNone) {
        ++m_Probes;
        slot = Next(slot);
    }
    m_Slots[slot] = entry;
}

void CProfileNameIndex::Rehash(size_t slots)
{
    std::vector<SLOT> old = std::exchange(m_Slots, std::vector<SLOT>(slots));
    m_Shift = unsigned(32 - std::countr_zero(slots));
    for (const SLOT& entry : old) {
        if (entry.first != kNone)
            Place(entry);
    }
}

void CProfileNameIndex::RemoveFirst(size_t hash, size_t position)
{
    if (m_Slots.empty())
        return;
    const uint32_t tag = Tag(hash);
    size_t slot = Home(tag);
    while (m_Slots[slot].first != kNone && (m_Slots[slot].tag != tag || m_Slots[slot].first != position)) {
        ++m_Probes;
        slot = Next(slot);
    }
    if (m_Slots[slot].first == kNone)
        return;  // not a first position
    const LINK gone = m_Links[position];
    m_Links[position] = LINK{};
    if (gone.next == kNone) {
        Free(slot);
        return;
    }
    // The promoted position takes over the last link, which marks it as a first for IsFirst and
    // lets Add append.
    m_Slots[slot].first = gone.next;
    m_Links[gone.next].last = gone.last;
}

void CProfileNameIndex::Free(size_t slot)
{
    const size_t mask = m_Slots.size() - 1;
    size_t hole = slot;
    for (size_t at = Next(hole); m_Slots[at].first != kNone; at = Next(at)) {
        ++m_Probes;
        // An entry may fill the hole when the hole lies on its way from its
        // home to where it is.
        const size_t home = Home(m_Slots[at].tag);
        // With the hole at 2 and an entry at 4, home 1 gives 3 >= 2 and the entry moves; home 3
        // gives 1 and it stays, since probing from 3 would miss slot 2.
        if (((at - home) & mask) >= ((at - hole) & mask)) {
            m_Slots[hole] = m_Slots[at];
            hole = at;
        }
    }
    m_Slots[hole] = SLOT{};
    --m_Names;
}

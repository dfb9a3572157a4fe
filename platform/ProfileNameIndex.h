#pragma once
// Where the names of a profile file's sections, or of one section's keys,
// are: one entry for each name however often it occurs, found by the hash
// of the name's folded form and holding the first position of the name; the
// further positions of a name are chained in the order they were added. The
// first position of a name is found at once, and when it is taken away the
// name's next position takes its place, as the profile rules want of
// duplicates (the first section or key of a name wins).
//
// The index keeps no names: the caller tells whether the name at a position
// is the one it looks for (same(position)), so that names are compared as
// the profile rules compare them without a folded copy. Finding, adding and
// taking away cost constant time on average whatever the names, their
// order and their number: an open-addressed table of entries, never more
// than half full, probed linearly from a slot chosen by all the hash's bits.
//
// Positions are added in rising order (a name added lies after every name
// added before it) and are below 2^32 - 1.
#include <cstddef>
#include <cstdint>
#include <vector>

class CProfileNameIndex {
public:
    static constexpr size_t npos = size_t(-1);

    void Clear();
    // Room for this many names without growing.
    void Reserve(size_t names);

    // The first position of the name of that hash for which same(position)
    // holds, or npos. Adds the slots it looked at to probes.
    template <class Same>
    size_t Find(size_t hash, Same&& same, size_t& probes) const
    {
        const size_t slot = SlotOf(Tag(hash), same, probes);
        return slot == npos ? npos : m_Slots[slot].first;
    }
    // Adds position to its name (same(position) tells a position of the same
    // name), after every position added before.
    template <class Same>
    void Add(size_t hash, size_t position, Same&& same)
    {
        const size_t slot = SlotOf(Tag(hash), same, m_Probes);
        if (slot == npos) {
            AddNew(hash, position);
            return;
        }
        Chain(position, kNone);
        LINK& first = m_Links[m_Slots[slot].first];
        m_Links[first.last].next = uint32_t(position);
        first.last = uint32_t(position);
    }
    // Whether position is the first of its name: a caller that expects a
    // name at a position learns without the table that it is found there.
    bool IsFirst(size_t position) const { return position < m_Links.size() && m_Links[position].last != kNone; }
    // Adds the first position of a name the index does not hold.
    void AddNew(size_t hash, size_t position);
    // Takes away the first position of a name (as Find gave it, with its
    // hash); the name's next position becomes its first.
    void RemoveFirst(size_t hash, size_t position);

    // The slots looked at to add and take away names since the index was
    // made, emptying included: the work of its changes, counted rather than
    // timed (a lookup counts its own, into what Find is given, so that
    // readers sharing the index write nothing to it).
    size_t Probes() const { return m_Probes; }

private:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Eight bytes, so that a table of many names stays small: the hash cut
    // to 32 bits (a name with the same cut is told apart by same()).
    struct SLOT {
        uint32_t tag = 0;
        uint32_t first = kNone;  // kNone: a free slot
    };
    // By position: the name's next position, and for a first position the
    // name's last (kNone for any other position).
    struct LINK {
        uint32_t next = kNone;
        uint32_t last = kNone;
    };

    static uint32_t Tag(size_t hash) { return uint32_t(uint64_t(hash) ^ (uint64_t(hash) >> 32)); }
    template <class Same>
    size_t SlotOf(uint32_t tag, Same& same, size_t& probes) const
    {
        if (m_Slots.empty())
            return npos;
        for (size_t slot = Home(tag); m_Slots[slot].first != kNone; slot = Next(slot)) {
            ++probes;
            if (m_Slots[slot].tag == tag && same(size_t(m_Slots[slot].first)))
                return slot;
        }
        return npos;
    }
    // The slot where a tag's probing starts: its top bits after a
    // multiplication that lets every bit of the tag reach them.
    size_t Home(uint32_t tag) const { return size_t(uint32_t(tag * 0x9E3779B9u) >> m_Shift); }
    size_t Next(size_t slot) const { return (slot + 1) & (m_Slots.size() - 1); }
    // Makes room for position's link, which ends its name's chain; last as
    // LINK holds it.
    void Chain(size_t position, uint32_t last);
    void Place(const SLOT& entry);
    void Rehash(size_t slots);
    // Empties a slot; the entries probed past it move up to keep every
    // entry reachable from its home.
    void Free(size_t slot);

    std::vector<SLOT> m_Slots;  // a power of two, at most half used
    std::vector<LINK> m_Links;
    size_t m_Names = 0;
    unsigned m_Shift = 32;
    size_t m_Probes = 0;
};

/*
 * Turns paths into rows of level numbers and answers look-ups by comparing numbers instead of
 * text. Build gives out the numbers through a hash table of names, appends one row per path it
 * keeps and sorts the rows at the end; Exists turns its path into numbers with the same table and
 * searches the sorted rows. AddPath relies on the rows still being in input order, so sorting must
 * wait until the last path is in.
 */
#include "platform/KeyStoreIndex.h"

#include <algorithm>
#include <bit>

namespace {

// Calls visit(level) for each level of a normal path, in order.
template <class Visit>
void ForEachLevel(std::u16string_view path, Visit&& visit)
{
    size_t start = 0;
    for (size_t i = 1; i + 1 < path.size(); ++i) {
        if (path[i] == u'\\' && path[i + 1] != u'\\') {
            visit(path.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!path.empty())
        visit(path.substr(start));
}

}  // namespace

void CKeyStoreIndex::Build(const std::vector<std::u16string_view>& paths)
{
    m_Names.clear();
    m_Levels.clear();
    m_Rows.clear();
    m_Slots.assign(std::bit_ceil(std::max<size_t>(64, 2 * paths.size())), kNoNumber);
    std::u16string_view previous;
    for (const std::u16string_view path : paths) {
        if (path.empty() || path == previous)
            continue;
        AddPath(path, previous);
        previous = path;
    }
    // Levels are numbered as they first come, so the rows of a file whose
    // keys were made in order come sorted already.
    const auto less = [this](ROW a, ROW b) { return Less(a, b); };
    if (!std::is_sorted(m_Rows.begin(), m_Rows.end(), less))
        std::sort(m_Rows.begin(), m_Rows.end(), less);
    m_Rows.erase(std::unique(m_Rows.begin(), m_Rows.end(),
                             [this](ROW a, ROW b) { return !Less(a, b) && !Less(b, a); }),
                 m_Rows.end());
}

void CKeyStoreIndex::AddPath(std::u16string_view path, std::u16string_view previous)
{
    const size_t common = size_t(std::mismatch(path.begin(), path.end(), previous.begin(), previous.end()).first -
                                 path.begin());
    const ROW before = m_Rows.empty() ? ROW{} : m_Rows.back();
    ROW row{uint32_t(m_Levels.size()), 0};
    ForEachLevel(path, [&](std::u16string_view level) {
        // A level cut off before the path parts from the previous path is
        // that path's level too.
        const size_t end = size_t(level.data() - path.data()) + level.size();
        // The character after the backslash must be shared too, since it decides whether the level
        // ends there. After "a\b\c", the path "a\b\d" shares four characters: "a" ends at 1 and is
        // reused, "b" ends at 3 and is looked up, with the same number as result.
        const uint32_t number =
            end + 1 < common ? m_Levels[before.first + row.count] : Number(PROFILENAME::Of(level));
        m_Levels.push_back(number);
        ++row.count;
    });
    m_Rows.push_back(row);
}

size_t CKeyStoreIndex::SlotOf(const PROFILENAME& level) const
{
    const size_t mask = m_Slots.size() - 1;
    size_t slot = size_t(level.hash) & mask;
    while (m_Slots[slot] != kNoNumber && !(m_Names[m_Slots[slot]] == level))
        slot = (slot + 1) & mask;
    return slot;
}

uint32_t CKeyStoreIndex::Number(const PROFILENAME& level)
{
    // At most half the slots are filled, so a probe always meets a free one and ends: with 64
    // slots the 33rd name doubles the table. The slot is sought only afterwards, as doubling moves
    // the entries.
    if (2 * (m_Names.size() + 1) > m_Slots.size()) {
        m_Slots.assign(2 * m_Slots.size(), kNoNumber);
        for (uint32_t number = 0; number < m_Names.size(); ++number)
            m_Slots[SlotOf(m_Names[number])] = number;
    }
    const size_t slot = SlotOf(level);
    if (m_Slots[slot] == kNoNumber) {
        m_Slots[slot] = uint32_t(m_Names.size());
        m_Names.push_back(level);
    }
    return m_Slots[slot];
}

bool CKeyStoreIndex::Less(ROW a, ROW b) const
{
    const auto first = m_Levels.begin();
    return std::lexicographical_compare(first + a.first, first + a.first + a.count, first + b.first,
                                        first + b.first + b.count);
}

bool CKeyStoreIndex::RowOf(std::u16string_view path, std::vector<uint32_t>& row) const
{
    bool known = true;
    ForEachLevel(path, [&](std::u16string_view level) {
        // A level without a number occurs in no path, so the levels after it need no look-up.
        const uint32_t number = known ? m_Slots[SlotOf(PROFILENAME::Of(level))] : kNoNumber;
        known = number != kNoNumber;
        row.push_back(number);
    });
    return known;
}

bool CKeyStoreIndex::Exists(std::u16string_view path) const
{
    if (path.empty())
        return true;
    std::vector<uint32_t> row;
    // The test for rows comes first: an index that was never built has no slot table for RowOf to
    // probe.
    if (m_Rows.empty() || !RowOf(path, row))
        return false;
    // The first path not before it is the path or one below it, if any is.
    const auto before = [this](ROW r, const std::vector<uint32_t>& q) {
        const auto first = m_Levels.begin() + r.first;
        return std::lexicographical_compare(first, first + r.count, q.begin(), q.end());
    };
    const auto it = std::lower_bound(m_Rows.begin(), m_Rows.end(), row, before);
    // With the rows (0,1) and (0,2) a search for (0) lands on (0,1), whose first number matches,
    // so the key exists.
    return it != m_Rows.end() && it->count >= row.size() &&
           std::equal(row.begin(), row.end(), m_Levels.begin() + it->first);
}

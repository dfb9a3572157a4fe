/*
 * Turns a profile's bytes into flat arrays of sections and keys, then answers look-ups by binary
 * search. Parse decodes the text, records names and values as offsets into m_Text, and sorts each
 * section's run of m_Keys. m_Sections itself stays in file order, with m_SectionOrder as its
 * sorted counterpart. Find relies on both sorts: it locates the section first, then searches only
 * that section's run.
 */
#include "platform/ProfileIndex.h"

#include "platform/PrivateProfile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <sys/random.h>

namespace {

// Drawn once a process, so that no file can be made whose names all meet in
// one place of a hash table.
uint64_t NameHashSeed()
{
    static const uint64_t seed = [] {
        uint64_t value = 0;
        // GRND_NONBLOCK makes the call fail instead of waiting when the system's random pool is
        // not ready yet; the clock and a stack address then stand in.
        if (getrandom(&value, sizeof value, GRND_NONBLOCK) != ssize_t(sizeof value))
            value = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^ uintptr_t(&value);
        return value;
    }();
    return seed;
}

}  // namespace

uint64_t ProfileNameHash(std::u16string_view name)
{
    // The folded units four to a word, each word mixed in by a multiplication.
    constexpr uint64_t kFactor = 0x9e3779b97f4a7c15u;
    // The length goes in because the last word is padded with zeros: without it, a name and the
    // same name with a zero unit appended could hash alike.
    uint64_t hash = NameHashSeed() ^ name.size() * kFactor;
    const auto mix = [&hash](uint64_t word) {
        hash = (hash ^ word) * kFactor;
        // A multiplication carries changes only towards the higher bits, so the shift brings them
        // back down.
        hash ^= hash >> 29;
    };
    size_t i = 0;
    for (; i + 4 <= name.size(); i += 4) {
        mix(uint64_t(FoldProfileUnit(name[i])) | uint64_t(FoldProfileUnit(name[i + 1])) << 16 |
            uint64_t(FoldProfileUnit(name[i + 2])) << 32 | uint64_t(FoldProfileUnit(name[i + 3])) << 48);
    }
    // The one to three units left over: of six units, the last two land in bits 0-15 and 16-31.
    if (i < name.size()) {
        uint64_t word = 0;
        for (int shift = 0; i < name.size(); ++i, shift += 16)
            word |= uint64_t(FoldProfileUnit(name[i])) << shift;
        mix(word);
    }
    return hash;
}

int CompareProfileNames(std::u16string_view a, std::u16string_view b)
{
    // A name written again the same way (a section repeated) at once.
    if (a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0)
        return 0;
    // Order is by folded unit, and a name that is a prefix of the other comes first: "Key" against
    // "KEY2" gives -1.
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const char16_t x = FoldProfileUnit(a[i]), y = FoldProfileUnit(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

CProfileIndex::SPAN CProfileIndex::SpanOf(std::u16string_view part) const
{
    // Part must be a view into m_Text, since the subtraction has no meaning for any other buffer.
    return {uint32_t(part.data() - m_Text.data()), uint32_t(part.size())};
}

void CProfileIndex::Parse(std::string_view bytes)
{
    m_Text = DecodeProfileBytes(bytes);
    m_Sections.clear();
    m_Keys.clear();
    m_SectionOrder.clear();
    ForEachProfileLine(m_Text, [this](std::u16string_view line) {
        std::u16string_view name, value;
        const PROFILELINE kind = ReadProfileLine(line, name, value);
        if (kind == PROFILELINE::Section) {
            m_SectionOrder.push_back({ProfileNameHash(name), uint32_t(m_Sections.size())});
            // The run starts at the current key count, and keys are appended only to the last
            // section, so each run is contiguous. A repeated header gets a run of its own.
            m_Sections.push_back({SpanOf(name), uint32_t(m_Keys.size()), 0});
        } else if (kind == PROFILELINE::Key && !m_Sections.empty()) {
            m_Keys.push_back({ProfileNameHash(name), SpanOf(name), SpanOf(value)});
            ++m_Sections.back().keyCount;
        }
    });
    for (const SECTION& section : m_Sections)
        SortKeys(section);
    SortSections();
}

void CProfileIndex::SortKeys(const SECTION& section)
{
    const auto first = m_Keys.begin() + section.firstKey;
    std::sort(first, first + section.keyCount, [this](const KEY& a, const KEY& b) {
        const int order = PROFILENAME::Order(NameOf(a), NameOf(b));
        // std::sort does not keep equal elements in order, so the file position decides: with
        // "A=1" before "a=2", the search lands on 1.
        return order < 0 || (order == 0 && a.name.start < b.name.start);
    });
}

void CProfileIndex::SortSections()
{
    std::sort(m_SectionOrder.begin(), m_SectionOrder.end(), [this](const SECTIONENTRY& a, const SECTIONENTRY& b) {
        const int order = PROFILENAME::Order(NameOf(a), NameOf(b));
        return order < 0 || (order == 0 && a.section < b.section);
    });
    for (size_t i = 0; i < m_SectionOrder.size(); ++i) {
        // Equal names are now neighbours, earliest first. For [A], [B], [a], section 2 follows
        // section 0 and is marked as a repeat.
        m_Sections[m_SectionOrder[i].section].first =
            i == 0 || !(NameOf(m_SectionOrder[i - 1]) == NameOf(m_SectionOrder[i]));
    }
}

const CProfileIndex::SECTION* CProfileIndex::FindSection(const PROFILENAME& name) const
{
    const auto it = std::lower_bound(m_SectionOrder.begin(), m_SectionOrder.end(), name,
                                     [this](const SECTIONENTRY& e, const PROFILENAME& n) { return NameOf(e) < n; });
    // The search stops at the earliest section of the name, so keys under a later repeat are not
    // found through it.
    return it != m_SectionOrder.end() && NameOf(*it) == name ? &m_Sections[it->section] : nullptr;
}

bool CProfileIndex::Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const
{
    const SECTION* found = FindSection(PROFILENAME::Of(section));
    if (!found)
        return false;
    const PROFILENAME name = PROFILENAME::Of(key);
    const auto first = m_Keys.begin() + found->firstKey;
    const auto last = first + found->keyCount;
    const auto it =
        std::lower_bound(first, last, name, [this](const KEY& k, const PROFILENAME& n) { return NameOf(k) < n; });
    if (it == last || !(NameOf(*it) == name))
        return false;
    // The value is assigned only here, so a failed look-up leaves the caller's string as it was.
    value = StripProfileQuotes(Text(it->value));
    return true;
}

// Repeated names are included, in file order. The views must not be kept across a Parse, which
// replaces m_Text.
std::vector<std::u16string_view> CProfileIndex::AllSectionNames() const
{
    std::vector<std::u16string_view> names;
    names.reserve(m_Sections.size());
    for (const SECTION& section : m_Sections)
        names.push_back(Text(section.name));
    return names;
}

std::vector<std::u16string_view> CProfileIndex::SectionNames() const
{
    std::vector<std::u16string_view> names;
    for (const SECTION& section : m_Sections) {
        if (section.first)
            names.push_back(Text(section.name));
    }
    return names;
}

#include "platform/ProfileIndex.h"

#include "platform/PrivateProfile.h"

#include <algorithm>

std::u16string_view CProfileIndex::Text(SPAN span) const
{
    return std::u16string_view(m_Text).substr(span.start, span.length);
}

std::u16string_view CProfileIndex::Folded(SPAN span) const
{
    return std::u16string_view(m_Folded).substr(span.start, span.length);
}

CProfileIndex::SPAN CProfileIndex::SpanOf(std::u16string_view part) const
{
    return {uint32_t(part.data() - m_Text.data()), uint32_t(part.size())};
}

void CProfileIndex::Parse(std::string_view bytes)
{
    m_Text = DecodeProfileBytes(bytes);
    m_Folded = FoldProfileName(m_Text);
    m_Sections.clear();
    m_Keys.clear();
    ForEachProfileLine(m_Text, [this](std::u16string_view line) {
        std::u16string_view name, value;
        const PROFILELINE kind = ReadProfileLine(line, name, value);
        if (kind == PROFILELINE::Section)
            m_Sections.push_back({SpanOf(name), uint32_t(m_Keys.size()), 0});
        else if (kind == PROFILELINE::Key && !m_Sections.empty()) {
            m_Keys.push_back({SpanOf(name), SpanOf(value)});
            ++m_Sections.back().keyCount;
        }
    });
    // By folded name, then file order (the first of a name wins).
    const auto byFoldedKey = [this](const KEY& a, const KEY& b) {
        const int order = Folded(a.name).compare(Folded(b.name));
        return order < 0 || (order == 0 && a.name.start < b.name.start);
    };
    for (const SECTION& section : m_Sections) {
        const auto first = m_Keys.begin() + section.firstKey;
        std::sort(first, first + section.keyCount, byFoldedKey);
    }
    m_SectionOrder.resize(m_Sections.size());
    for (uint32_t i = 0; i < m_SectionOrder.size(); ++i)
        m_SectionOrder[i] = i;
    std::sort(m_SectionOrder.begin(), m_SectionOrder.end(), [this](uint32_t a, uint32_t b) {
        const int order = Folded(m_Sections[a].name).compare(Folded(m_Sections[b].name));
        return order < 0 || (order == 0 && a < b);
    });
}

std::vector<std::u16string_view> CProfileIndex::FoldedSectionNames() const
{
    std::vector<std::u16string_view> names;
    names.reserve(m_SectionOrder.size());
    for (const uint32_t s : m_SectionOrder) {
        const std::u16string_view folded = Folded(m_Sections[s].name);
        if (names.empty() || names.back() != folded)
            names.push_back(folded);
    }
    return names;
}

const CProfileIndex::SECTION* CProfileIndex::FindSection(std::u16string_view folded) const
{
    const auto it = std::lower_bound(m_SectionOrder.begin(), m_SectionOrder.end(), folded,
                                     [this](uint32_t s, std::u16string_view f) { return Folded(m_Sections[s].name) < f; });
    return it != m_SectionOrder.end() && Folded(m_Sections[*it].name) == folded ? &m_Sections[*it] : nullptr;
}

bool CProfileIndex::Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const
{
    const SECTION* found = FindSection(FoldProfileName(section));
    if (!found)
        return false;
    const std::u16string foldedKey = FoldProfileName(key);
    const auto first = m_Keys.begin() + found->firstKey;
    const auto last = first + found->keyCount;
    const auto it = std::lower_bound(first, last, std::u16string_view(foldedKey),
                                     [this](const KEY& k, std::u16string_view f) { return Folded(k.name) < f; });
    if (it == last || Folded(it->name) != foldedKey)
        return false;
    value = StripProfileQuotes(Text(it->value));
    return true;
}

std::vector<CProfileIndex::SECTIONNAME> CProfileIndex::SectionNames() const
{
    std::vector<SECTIONNAME> names;
    for (const SECTION& section : m_Sections) {
        const std::u16string_view folded = Folded(section.name);
        if (FindSection(folded) == &section)
            names.push_back({Text(section.name), folded});
    }
    return names;
}

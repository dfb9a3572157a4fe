#pragma once
// A profile (INI) file read for look-ups only, by the rules of CProfileFile
// (PrivateProfile.h): names without regard to letter case, the first
// matching section and the first matching key in it win, blanks dropped,
// one pair of quotes taken off a value. The decoded text is kept whole;
// sections and keys are offsets into it. Names are never copied folded:
// the index is sorted by a hash of each folded name, then by the folded
// name (compared unit by unit), then by file order, so that a look-up is a
// binary search in logarithmic time and the sorting compares integers
// nearly always. A file near the settings size cap is read in about the
// time of a plain read.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Names as the profile rules compare them (FoldProfileName), folded unit by
// unit on the way: a hash of the folded units and their order.
uint64_t ProfileNameHash(std::u16string_view name);
int CompareProfileNames(std::u16string_view a, std::u16string_view b);

// A name with its hash, in the order of the index: by hash, then by folded
// name.
struct PROFILENAME {
    uint64_t hash = 0;
    std::u16string_view name;

    static PROFILENAME Of(std::u16string_view name) { return {ProfileNameHash(name), name}; }
    // Negative, zero or positive as a sorts before, with or after b.
    static int Order(const PROFILENAME& a, const PROFILENAME& b)
    {
        if (a.hash != b.hash)
            return a.hash < b.hash ? -1 : 1;
        return CompareProfileNames(a.name, b.name);
    }
    bool operator<(const PROFILENAME& other) const { return Order(*this, other) < 0; }
    bool operator==(const PROFILENAME& other) const { return Order(*this, other) == 0; }
};

class CProfileIndex {
public:
    // Parses the bytes of a file.
    void Parse(std::string_view bytes);
    // The value of a key (quotes taken off); false when the section or the
    // key is missing.
    bool Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const;
    // The name of each section as written, in file order.
    std::vector<std::u16string_view> AllSectionNames() const;
    // The same, the first section of each folded name only.
    std::vector<std::u16string_view> SectionNames() const;

private:
    struct SPAN {
        uint32_t start = 0, length = 0;
    };
    struct KEY {
        uint64_t hash = 0;  // of the folded name
        SPAN name, value;
    };
    struct SECTION {
        SPAN name;
        uint32_t firstKey = 0, keyCount = 0;
        bool first = false;  // no section before it has its folded name
    };
    struct SECTIONENTRY {
        uint64_t hash = 0;  // of the folded name
        uint32_t section = 0;
    };

    // Spans lie within the text.
    std::u16string_view Text(SPAN span) const { return {m_Text.data() + span.start, span.length}; }
    SPAN SpanOf(std::u16string_view part) const;
    PROFILENAME NameOf(const KEY& key) const { return {key.hash, Text(key.name)}; }
    PROFILENAME NameOf(const SECTIONENTRY& entry) const { return {entry.hash, Text(m_Sections[entry.section].name)}; }
    void SortKeys(const SECTION& section);
    void SortSections();
    // The first section whose folded name is the name's; null when none.
    const SECTION* FindSection(const PROFILENAME& name) const;

    std::u16string m_Text;
    std::vector<SECTION> m_Sections;           // file order
    std::vector<KEY> m_Keys;                   // by section; within one, in index order, then file order
    std::vector<SECTIONENTRY> m_SectionOrder;  // in index order, then file order
};

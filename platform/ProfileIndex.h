#pragma once
// A profile (INI) file read for look-ups only, by the rules of CProfileFile
// (PrivateProfile.h): names without regard to letter case, the first
// matching section and the first matching key in it win, blanks dropped,
// one pair of quotes taken off a value. The decoded text is kept whole and
// folded once; sections and keys are offsets into it, found through one
// sorted index of the folded section names and, per section, its keys
// sorted by folded name. A file near the settings size cap is read in about
// the time of a plain read, and each look-up takes logarithmic time.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CProfileIndex {
public:
    // Parses the bytes of a file.
    void Parse(std::string_view bytes);
    // The value of a key (quotes taken off); false when the section or the
    // key is missing.
    bool Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const;
    // The first section of each folded name, in file order: its name as
    // written and folded.
    struct SECTIONNAME {
        std::u16string_view name, folded;
    };
    std::vector<SECTIONNAME> SectionNames() const;
    // The folded section names, sorted, each once.
    std::vector<std::u16string_view> FoldedSectionNames() const;

private:
    struct SPAN {
        uint32_t start = 0, length = 0;
    };
    struct KEY {
        SPAN name, value;
    };
    struct SECTION {
        SPAN name;
        uint32_t firstKey = 0, keyCount = 0;
    };

    std::u16string_view Text(SPAN span) const;
    std::u16string_view Folded(SPAN span) const;
    SPAN SpanOf(std::u16string_view part) const;
    // The first section whose folded name is `folded`; null when none.
    const SECTION* FindSection(std::u16string_view folded) const;

    std::u16string m_Text;
    std::u16string m_Folded;               // m_Text folded, unit for unit
    std::vector<SECTION> m_Sections;       // file order
    std::vector<KEY> m_Keys;               // by section; within one, by folded name, then file order
    std::vector<uint32_t> m_SectionOrder;  // by folded name, then file order
};

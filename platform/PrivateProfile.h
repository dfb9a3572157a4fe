#pragma once
// Private-profile (INI) files with the rules of the Windows profile functions:
// section and key names match without regard to letter case, the first
// matching section and the first matching key in it win, blanks around names
// and values are dropped, a value in a matching pair of quotes loses the
// quotes, a missing key gives the caller's default, integers are read as the
// Windows integer reader reads them, and texts are cut to the caller's
// capacity. Writing keeps every other line of the file as it was (unknown
// sections, keys, comments and blank lines).
//
// Files are read as UTF-16 (with a byte-order mark), UTF-8 (with or without
// one) or, when the bytes are not UTF-8, as Shift-JIS, the code page of files
// written by the Japanese edition of Windows. They are written as UTF-8
// without a byte-order mark, with the line ends that the file had (line feeds
// for a new file), through a temporary file that is renamed into place.
//
// CProfileFile parses a file once and answers any number of reads; changes
// are kept in memory until Save. Parsing and writing take time in
// proportion to the file's lines, a look-up, a key written or deleted a time
// that does not grow with them, whatever the order of sections and keys.
// The Win32-named functions at the end read (and write) the file on every
// call, for callers that touch a few keys.
#include "platform/ProfileNameIndex.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CProfileFile {
public:
    CProfileFile() = default;

    // Reads and parses the file at path (UTF-8) and remembers the path for
    // Save. A missing file gives an empty profile and true; a file that
    // exists but cannot be read gives an empty profile and false.
    bool Load(const std::string& path);
    // Parses the bytes of a file.
    void Parse(std::string_view bytes);
    // The file as Save writes it.
    std::string Serialize() const;
    // Writes the profile to the path given to Load, or to path. False when
    // the file could not be written (the old file is then unchanged).
    bool Save() const;
    bool SaveAs(const std::string& path) const;
    const std::string& Path() const { return m_Path; }

    // The value of a key after the Windows rules (blanks and one pair of
    // quotes removed); false when the section or the key is missing.
    bool Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const;

    // GetPrivateProfileIntW: the key's value as an unsigned 32-bit integer
    // (a signed value comes back in two's complement); def when the key is
    // missing or empty.
    uint32_t GetInt(std::u16string_view section, std::u16string_view key, int32_t def) const;
    // The key's value as a signed number, read as GetInt reads it but
    // without its 32-bit wrap (ProfileTextToNumber); false, *value
    // unchanged, when the key is missing or holds no number.
    bool GetNumber(std::u16string_view section, std::u16string_view key, int64_t* value) const;

    // GetPrivateProfileStringW: copies the key's value, or def (without its
    // trailing blanks; null counts as empty) when the key is missing, into
    // buffer, cut to size - 1 units and terminated. Returns the units copied.
    uint32_t GetString(std::u16string_view section, std::u16string_view key, const char16_t* def, char16_t* buffer,
                       uint32_t size) const;

    // WritePrivateProfileStringW: sets the key (added at the end of its
    // section, the section added at the end of the file when missing); a null
    // value deletes the key, a null key deletes the whole section. Line
    // breaks in a value are written as blanks, so that a value stays one
    // line. Returns false for a null section.
    bool WriteString(const char16_t* section, const char16_t* key, const char16_t* value);
    bool WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    bool HasSection(std::u16string_view name) const;
    // The section names in file order (the first of each folded name).
    std::vector<std::u16string> SectionNames() const;
    // Adds an empty section at the end of the file unless it is there.
    void AddSection(std::u16string_view name);

    // A section looked up once for the reads or writes of many of its keys:
    // where the first section of the name is, or none. It stays valid until
    // a section is deleted or the file parsed again.
    struct SECTIONAT {
        size_t index;
    };
    SECTIONAT FindSection(std::u16string_view name) const;
    // The section as WriteString finds it, added at the end when missing.
    SECTIONAT SectionForWriting(std::u16string_view name);
    // The forms above, in a section found.
    uint32_t GetInt(SECTIONAT section, std::u16string_view key, int32_t def) const;
    uint32_t GetString(SECTIONAT section, std::u16string_view key, const char16_t* def, char16_t* buffer,
                       uint32_t size) const;
    void WriteString(SECTIONAT section, std::u16string_view key, std::u16string_view value);

    // The names compared since it was made: the slots its name indexes
    // looked at to find, add and take away sections and keys, and every
    // section or key name compared with a name looked for or added. The cost
    // of its look-ups and changes as a count, which tests hold to a bound.
    size_t NameComparisons() const;

private:
    enum class LineKind : uint8_t { Other, Key, Gone };
    // A text of the file: a part of the text read, which the lines of one
    // parse share (m_Read), or one of its own once written here.
    struct Text {
        std::u16string_view read;
        std::u16string own;
        bool owned = false;
        std::u16string_view View() const { return owned ? std::u16string_view(own) : read; }
        void Own(std::u16string text)
        {
            own = std::move(text);
            owned = true;
        }
    };
    // A line as read, without its line end; a key line's name and value
    // (blanks removed, quotes kept) are parts of its text.
    struct Line {
        Text text;
        LineKind kind = LineKind::Other;
        uint32_t nameAt = 0, nameSize = 0, valueAt = 0, valueSize = 0;
        std::u16string_view Name() const { return text.View().substr(nameAt, nameSize); }
        std::u16string_view Value() const { return text.View().substr(valueAt, valueSize); }
        // Name and value: parts of `in`, the line's text or what it was copied from.
        void SetParts(std::u16string_view in, std::u16string_view name, std::u16string_view value);
    };
    // A name as given to a look-up: it is folded as it is compared, so that
    // no folded copy is made.
    struct NameToFold {
        std::u16string_view text;
        bool oneLine = false;  // line breaks read as blanks, as a written name has them
    };
    static size_t HashName(NameToFold name);
    // Whether a name of the file (one line already) folds as name does;
    // counted in m_Compared.
    bool SameName(NameToFold name, std::u16string_view kept) const;
    // A number that readers sharing a profile change: each change stands
    // alone, ordering nothing else.
    struct SharedNumber {
        mutable std::atomic<size_t> value{0};
        SharedNumber() = default;
        SharedNumber(const SharedNumber& other) noexcept : value(other.Get()) {}
        SharedNumber& operator=(const SharedNumber& other) noexcept
        {
            Set(other.Get());
            return *this;
        }
        size_t Get() const { return value.load(std::memory_order_relaxed); }
        void Set(size_t number) const { value.store(number, std::memory_order_relaxed); }
        void Add(size_t number) const { value.fetch_add(number, std::memory_order_relaxed); }
    };
    struct Section {
        Text header;  // the header line as read
        Text name;
        // The lines up to the last that is not blank, where a key is added;
        // a deleted key stays a gap (LineKind::Gone) until the section is
        // compacted, so that the positions of the others hold.
        std::vector<Line> lines;
        // The blank lines after them, last first: keys added go before them.
        std::vector<Line> blankTail;
        CProfileNameIndex keys;  // -> key lines
        // Where a look-up tries first: the line after the key found last, so
        // that keys read or written in the order of the file are found
        // without the index. Readers may share a profile: any value is only
        // a guess, checked before it is taken.
        SharedNumber hint;
        size_t gaps = 0;
        bool gone = false;  // deleted: a gap until the sections are compacted
    };

    void AddLine(std::u16string_view text);
    void IndexSections();
    void IndexKeys(Section& section);
    // The first section (of the name and its hash) or key line of the
    // name, or npos. A key is looked for first where the last look-up of the
    // section ended.
    size_t SectionAt(NameToFold name, size_t hash) const;
    size_t SectionAt(NameToFold name) const { return SectionAt(name, HashName(name)); }
    size_t KeyAt(const Section& section, NameToFold key) const;
    // The section found, or null.
    const Section* SectionOf(SECTIONAT section) const;
    const Line* FindLine(SECTIONAT section, std::u16string_view key) const;
    // The key's value without its quotes; false when the section or the key is missing.
    bool FindValue(SECTIONAT section, std::u16string_view key, std::u16string_view& value) const;
    // Makes line the key line of its name with value (line breaks as blanks).
    static void SetKeyValue(Line& line, std::u16string_view value);
    void DeleteSection(std::u16string_view name);
    void DeleteKey(std::u16string_view section, std::u16string_view key);
    // Moves the blank lines that end a section's lines to its blank tail and
    // drops the gaps there.
    static void SettleTail(Section& section);
    // Drops the gaps of deleted keys (or sections) once they are as many as
    // the lines (or sections) kept, so that their cost stays a share of the
    // deletions.
    void CompactLines(Section& section);
    void CompactSections();

    std::string m_Path;
    std::shared_ptr<const std::u16string> m_Read;  // the text parsed last, never changed
    std::vector<Line> m_Preamble;      // lines before the first section
    std::vector<Section> m_Sections;   // in file order
    CProfileNameIndex m_SectionIndex;  // -> sections
    size_t m_SectionGaps = 0;          // sections deleted
    // The names compared (NameComparisons) but for the slots the name
    // indexes look at in their changes, which each index counts (those of a
    // deleted section's keys are added here).
    SharedNumber m_Compared;
    bool m_CrLf = false;               // the file ends its lines with CR LF
};

// Win32-named forms, reading the file on every call (file: a path, UTF-16).
uint32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t def, const char16_t* file);
uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* def, char16_t* buffer,
                                  uint32_t size, const char16_t* file);
// Returns 1 when the file was written, 0 otherwise.
int32_t WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                   const char16_t* file);

// A section or key name as the profile functions compare names: by simple
// case folding (one UTF-16 unit for one, so a folded text keeps its offsets).
std::u16string FoldProfileName(std::u16string_view name);
// The same rule for one unit: ASCII units through a table (with their line
// breaks as blanks, the table of a written name), units past ASCII through
// the Unicode tables.
using PROFILEASCIIFOLD = std::array<char16_t, 0x80>;
constexpr PROFILEASCIIFOLD MakeProfileAsciiFold(bool lineBreaksAsBlanks)
{
    PROFILEASCIIFOLD folded{};
    for (char16_t unit = 0; unit < 0x80; ++unit)
        folded[unit] = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
    if (lineBreaksAsBlanks)
        folded[u'\r'] = folded[u'\n'] = u' ';
    return folded;
}
inline constexpr PROFILEASCIIFOLD kProfileAsciiFold = MakeProfileAsciiFold(false);
char16_t FoldProfileUnitPastAscii(char16_t unit);
inline char16_t FoldProfileUnit(char16_t unit, const PROFILEASCIIFOLD& ascii = kProfileAsciiFold)
{
    return unit < 0x80 ? ascii[unit] : FoldProfileUnitPastAscii(unit);
}

// ---- the reading rules, shared by CProfileFile and CProfileIndex --------------

// The text of a profile file's bytes: UTF-16 with a byte-order mark, UTF-8,
// or the ANSI rule for bytes that are not UTF-8.
std::u16string DecodeProfileBytes(std::string_view bytes);

// What one line is: a section header (name: the section's name), a key
// (name and value, blanks removed, quotes kept) or anything else.
enum class PROFILELINE : uint8_t { Other, Section, Key };
PROFILELINE ReadProfileLine(std::u16string_view text, std::u16string_view& name, std::u16string_view& value);

// A value without its one pair of matching quotes.
std::u16string_view StripProfileQuotes(std::u16string_view value);

// Calls visit(line) for each line of text, without its line end (CR LF, CR or LF).
template <class Visit>
void ForEachProfileLine(std::u16string_view text, Visit&& visit)
{
    const size_t size = text.size();
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        visit(text.substr(start, end - start));
        start = end + (end + 1 < size && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    }
}

// ---- numbers in profile texts (C locale, whatever the user's locale) -------

// The Windows integer reader: blanks and control characters skipped, an
// optional sign, a "0x", "0o" or "0b" prefix choosing base 16, 8 or 2, then
// the digits up to the first that does not belong to the base; the value is
// taken modulo 2^32 and negated for a minus sign. No digits give 0.
uint32_t ProfileTextToInt(std::u16string_view text);
// The same syntax as a signed number: a magnitude too wide for 40 bits
// stays at 2^40 instead of wrapping, so that a caller keeping it within a
// range finds the nearer end. False, *value unchanged, without any digit.
bool ProfileTextToNumber(std::u16string_view text, int64_t* value);
// Text to number as the C library's string-to-double does it: leading blanks
// skipped, the longest valid decimal prefix taken, 0.0 when there is none.
double ProfileTextToDouble(std::u16string_view text);
// "%d" and "%f" (six decimals).
std::u16string ProfileIntText(int32_t value);
std::u16string ProfileDoubleText(double value);

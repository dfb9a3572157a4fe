/*
 * Reads, edits and writes INI files by the matching rules of the Windows profile functions. Parse
 * decodes the bytes into one text and sorts its lines into a preamble and sections; a line gets
 * text of its own only when it is written. Look-ups go through hash indexes of positions, one for
 * the sections and one for the keys of each section, so a change that moves entries must rebuild
 * the index. Deletions therefore leave gaps, which are closed once they outnumber the rest. The
 * Win32-named functions load the file afresh at each call.
 */
#include "platform/PrivateProfile.h"

#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/WideText.h"

#include <QChar>
#include <QString>
#include <QStringDecoder>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <unistd.h>

namespace {

// 0x1A counts as a blank here and is trimmed like a space; ProfileTextToDouble leaves it out again
// when it skips leading blanks.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c == 0x1A;
}

// The result still points into the caller's text, even when nothing is left of it; SetParts needs
// that to compute offsets.
std::u16string_view TrimWide(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Names compare as the profile functions compare them: by simple case folding.
std::u16string Fold(std::u16string_view name)
{
    std::u16string folded(name);
    for (char16_t& c : folded)
        c = FoldProfileUnit(c);
    return folded;
}

std::u16string ProfileFromQString(const QString& text)
{
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    // An odd last byte is dropped: 5 bytes give 2 units.
    std::u16string text(bytes.size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i) {
        const auto lo = uint8_t(bytes[2 * i + (bigEndian ? 1 : 0)]);
        const auto hi = uint8_t(bytes[2 * i + (bigEndian ? 0 : 1)]);
        text[i] = char16_t(lo | (hi << 8));
    }
    return text;
}

// Bytes below 0x80 read the same in UTF-8 and in the ANSI code page: each is
// its own unit. False, text untouched, when a byte is not.
bool WidenAscii(std::string_view bytes, std::u16string& text)
{
    // The OR of the bytes has its top bit set exactly when one of them is 0x80 or more, so one
    // test after the loop is enough.
    unsigned char any = 0;
    for (const char c : bytes)
        any |= static_cast<unsigned char>(c);
    if (any >= 0x80)
        return false;
    text.resize(bytes.size());
    std::copy(bytes.begin(), bytes.end(), text.begin());
    return true;
}

bool IsLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

// Line breaks of text from `from` on become blanks.
void BlankLineBreaks(std::u16string& text, size_t from = 0)
{
    // A break left in a name or value would split the line in two when the file is read again.
    std::replace_if(text.begin() + ptrdiff_t(from), text.end(), IsLineBreak, u' ');
}

std::u16string OneLine(std::u16string_view value)
{
    std::u16string line(value);
    BlankLineBreaks(line);
    return line;
}

// FNV-1a over the units of a folded name.
constexpr size_t kNameHashBasis = 14695981039346656037ull;
constexpr size_t kNameHashPrime = 1099511628211ull;

size_t HashUnit(size_t hash, char16_t unit)
{
    return (hash ^ size_t(unit)) * kNameHashPrime;
}

// The units of a name as it is looked up; a written name's line breaks are blanks.
constexpr PROFILEASCIIFOLD kOneLineAsciiFold = MakeProfileAsciiFold(true);

// With oneLine a line break folds like a blank, so a name about to be written is compared in the
// form in which it will be stored.
const PROFILEASCIIFOLD& AsciiFoldOf(bool oneLine)
{
    return oneLine ? kOneLineAsciiFold : kProfileAsciiFold;
}

std::string PathOf(const char16_t* file)
{
    return file ? ToUtf8(std::u16string_view(file)) : std::string();
}

locale_t CLocale()
{
    // Made once and kept for the whole run, so strtod_l takes a point as the decimal sign whatever
    // locale the program has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

}  // namespace

// ---- name look-up ---------------------------------------------------------------

size_t CProfileFile::HashName(NameToFold name)
{
    // Must fold exactly as SameName does, or two names that match would hash apart and never meet.
    const PROFILEASCIIFOLD& ascii = AsciiFoldOf(name.oneLine);
    size_t hash = kNameHashBasis;
    for (const char16_t unit : name.text)
        hash = HashUnit(hash, FoldProfileUnit(unit, ascii));
    return hash;
}

bool CProfileFile::SameName(NameToFold name, std::u16string_view kept) const
{
    m_Compared.Add(1);
    // Folding turns one unit into one unit, so names of different lengths cannot match.
    if (name.text.size() != kept.size())
        return false;
    const PROFILEASCIIFOLD& ascii = AsciiFoldOf(name.oneLine);
    for (size_t i = 0; i < kept.size(); ++i) {
        if (FoldProfileUnit(name.text[i], ascii) != FoldProfileUnit(kept[i]))
            return false;
    }
    return true;
}

size_t CProfileFile::SectionAt(NameToFold name, size_t hash) const
{
    const auto same = [&](size_t i) { return SameName(name, m_Sections[i].name.View()); };
    size_t probes = 0;
    const size_t s = m_SectionIndex.Find(hash, same, probes);
    m_Compared.Add(probes);
    return s;
}

size_t CProfileFile::KeyAt(const Section& section, NameToFold key) const
{
    const auto same = [&](size_t i) { return SameName(key, section.lines[i].Name()); };
    size_t k = section.hint.Get();
    if (!section.keys.IsFirst(k) || !same(k)) {
        size_t probes = 0;
        k = section.keys.Find(HashName(key), same, probes);
        m_Compared.Add(probes);
    }
    if (k != std::u16string_view::npos)
        section.hint.Set(k + 1);
    return k;
}

// A failed look-up carries npos, which is past any size, and so ends as null here. A position is
// good only until sections are deleted, as CompactSections moves those behind a gap.
const CProfileFile::Section* CProfileFile::SectionOf(SECTIONAT section) const
{
    if (section.index >= m_Sections.size() || m_Sections[section.index].gone)
        return nullptr;
    return &m_Sections[section.index];
}

// ---- parsing ------------------------------------------------------------------

bool CProfileFile::Load(const std::string& path)
{
    m_Path = path;
    std::string bytes;
    // An absent file counts as an empty profile and loads with success. False means that the file
    // is there but could not be read, so a caller knows not to write over it. The path is kept in
    // both cases.
    if (!ReadWholeFile(path, bytes, kMaxSettingsFileBytes)) {
        Parse({});
        return access(path.c_str(), F_OK) != 0;
    }
    Parse(bytes);
    return true;
}

void CProfileFile::Parse(std::string_view bytes)
{
    m_Preamble.clear();
    m_Sections.clear();
    m_SectionGaps = 0;
    m_Read = std::make_shared<const std::u16string>(DecodeProfileBytes(bytes));
    const std::u16string& text = *m_Read;
    const size_t firstBreak = text.find_first_of(u"\r\n");
    // The first line break decides for the whole file: one that starts with CR LF is saved with CR
    // LF throughout, and one without any break gets LF.
    m_CrLf = firstBreak != std::u16string::npos && text.compare(firstBreak, 2, u"\r\n") == 0;
    ForEachProfileLine(text, [this](std::u16string_view line) { AddLine(line); });
    IndexSections();
    for (Section& section : m_Sections) {
        SettleTail(section);
        IndexKeys(section);
    }
}

// Lines before the first section header go to the preamble, where no key look-up reaches them.
// Comments and blank lines are stored too, so that saving gives them back in place.
void CProfileFile::AddLine(std::u16string_view text)
{
    std::u16string_view name, value;
    const PROFILELINE kind = ReadProfileLine(text, name, value);
    if (kind == PROFILELINE::Section) {
        Section section;
        section.header.read = text;
        section.name.read = name;
        m_Sections.push_back(std::move(section));
        return;
    }
    Line line;
    line.text.read = text;
    if (kind == PROFILELINE::Key) {
        line.kind = LineKind::Key;
        line.SetParts(text, name, value);
    }
    (m_Sections.empty() ? m_Preamble : m_Sections.back().lines).push_back(std::move(line));
}

size_t CProfileFile::NameComparisons() const
{
    size_t compared = m_Compared.Get() + m_SectionIndex.Probes();
    for (const Section& section : m_Sections)
        compared += section.keys.Probes();
    return compared;
}

// The index holds positions in m_Sections, so it is rebuilt when these change, after a parse and
// after compaction. Neither leaves a deleted section in the list, so none is skipped here.
void CProfileFile::IndexSections()
{
    m_SectionIndex.Clear();
    m_SectionIndex.Reserve(m_Sections.size());
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        const NameToFold name{m_Sections[i].name.View()};
        m_SectionIndex.Add(HashName(name), i, [&](size_t j) { return SameName(name, m_Sections[j].name.View()); });
    }
}

void CProfileFile::IndexKeys(Section& section)
{
    section.keys.Clear();
    for (size_t i = 0; i < section.lines.size(); ++i) {
        if (section.lines[i].kind != LineKind::Key)
            continue;
        const NameToFold name{section.lines[i].Name()};
        section.keys.Add(HashName(name), i, [&](size_t j) { return SameName(name, section.lines[j].Name()); });
    }
}

// ---- reading ------------------------------------------------------------------

CProfileFile::SECTIONAT CProfileFile::FindSection(std::u16string_view name) const
{
    return {SectionAt(NameToFold{name})};
}

const CProfileFile::Line* CProfileFile::FindLine(SECTIONAT section, std::u16string_view key) const
{
    const Section* found = SectionOf(section);
    if (!found)
        return nullptr;
    const size_t k = KeyAt(*found, NameToFold{key});
    return k == std::u16string_view::npos ? nullptr : &found->lines[k];
}

bool CProfileFile::FindValue(SECTIONAT section, std::u16string_view key, std::u16string_view& value) const
{
    const Line* line = FindLine(section, key);
    if (!line)
        return false;
    // The quotes stay in the line and are dropped only from the view handed out, which is valid
    // until the line or its section changes.
    value = StripProfileQuotes(line->Value());
    return true;
}

bool CProfileFile::Find(std::u16string_view section, std::u16string_view key, std::u16string& value) const
{
    std::u16string_view found;
    if (!FindValue(FindSection(section), key, found))
        return false;
    value = found;
    return true;
}

uint32_t CProfileFile::GetInt(std::u16string_view section, std::u16string_view key, int32_t def) const
{
    return GetInt(FindSection(section), key, def);
}

uint32_t CProfileFile::GetInt(SECTIONAT section, std::u16string_view key, int32_t def) const
{
    std::u16string_view value;
    if (!FindValue(section, key, value))
        return uint32_t(def);
    // The Windows reader takes the value through a 30-unit buffer.
    value = value.substr(0, 29);
    // An empty value gives the default, but a text without digits gives 0: "abc" reads as 0
    // whatever def is.
    return value.empty() ? uint32_t(def) : ProfileTextToInt(value);
}

// Unlike GetInt, this tells a missing key or a text without digits from a 0, by returning false
// with *value untouched, and it reads the text at full length.
bool CProfileFile::GetNumber(std::u16string_view section, std::u16string_view key, int64_t* value) const
{
    std::u16string_view text;
    return FindValue(FindSection(section), key, text) && ProfileTextToNumber(text, value);
}

uint32_t CProfileFile::GetString(std::u16string_view section, std::u16string_view key, const char16_t* def,
                                 char16_t* buffer, uint32_t size) const
{
    return GetString(FindSection(section), key, def, buffer, size);
}

uint32_t CProfileFile::GetString(SECTIONAT section, std::u16string_view key, const char16_t* def, char16_t* buffer,
                                 uint32_t size) const
{
    if (!buffer || size == 0)
        return 0;
    std::u16string_view value;
    if (!FindValue(section, key, value)) {
        // Only the caller's default loses its trailing spaces here; a value from the file was
        // already trimmed when its line was split.
        value = def ? std::u16string_view(def) : std::u16string_view();
        while (!value.empty() && value.back() == u' ')
            value.remove_suffix(1);
    }
    return uint32_t(CopyText(buffer, size, value));
}

// ---- writing ------------------------------------------------------------------

CProfileFile::SECTIONAT CProfileFile::SectionForWriting(std::u16string_view name)
{
    // Looked up as it will be stored: a name with a line break between a and b finds an existing
    // [a b] instead of adding a second one.
    const NameToFold written{name, true};
    const size_t hash = HashName(written);
    const size_t s = SectionAt(written, hash);
    if (s != std::u16string_view::npos)
        return {s};
    const std::u16string clean = OneLine(name);
    Section section;
    section.header.Own(u"[" + clean + u"]");
    section.name.Own(clean);
    m_Sections.push_back(std::move(section));
    const size_t added = m_Sections.size() - 1;
    // The look-up above has just missed, so no comparison for a duplicate is needed.
    m_SectionIndex.AddNew(hash, added);
    return {added};
}

bool CProfileFile::HasSection(std::u16string_view name) const
{
    return SectionAt(NameToFold{name}) != std::u16string_view::npos;
}

std::vector<std::u16string> CProfileFile::SectionNames() const
{
    std::vector<std::u16string> names;
    for (size_t i = 0; i < m_Sections.size(); ++i) {
        // A name that occurs twice is listed once, at the position look-ups settle on; the other
        // section stays in the list and in the saved file.
        if (!m_Sections[i].gone && SectionAt(NameToFold{m_Sections[i].name.View()}) == i)
            names.emplace_back(m_Sections[i].name.View());
    }
    return names;
}

void CProfileFile::AddSection(std::u16string_view name)
{
    SectionForWriting(name);
}

// Name and value must be views into the line's text. They are kept as offsets because a short
// string lives inside its object, so a view would dangle once the line moves within its vector.
// "key = 5" gives name 0, 3 and value 6, 1.
void CProfileFile::Line::SetParts(std::u16string_view in, std::u16string_view name, std::u16string_view value)
{
    nameAt = uint32_t(name.data() - in.data());
    nameSize = uint32_t(name.size());
    valueAt = uint32_t(value.data() - in.data());
    valueSize = uint32_t(value.size());
}

// The key line's text becomes "name=value" with the name it has.
void CProfileFile::SetKeyValue(Line& line, std::u16string_view value)
{
    std::u16string& made = line.text.own;
    // Text that the line already owns is cut down to the name and reused; otherwise the name is
    // copied out of the text read. Value must not point into this line's own text, which is
    // overwritten before value is appended.
    if (line.text.owned) {
        made.erase(0, line.nameAt);
        made.resize(line.nameSize);
        made.reserve(line.nameSize + 1 + value.size());
    } else {
        made.reserve(line.nameSize + 1 + value.size());
        made = line.Name();
        line.text.owned = true;
    }
    made += u'=';
    const size_t at = made.size();
    made += value;
    BlankLineBreaks(made, at);
    const std::u16string_view text(made);
    // Blanks around the value are saved but not read: " 7 " written to Gain makes the text "Gain=
    // 7 ", while the value part is just "7", as it would be after loading the file again.
    const std::u16string_view trimmed = TrimWide(text.substr(at));
    line.SetParts(text, text.substr(0, line.nameSize), trimmed);
}

bool CProfileFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value)
{
    WriteString(SectionForWriting(section), key, value);
    return true;
}

void CProfileFile::WriteString(SECTIONAT section, std::u16string_view key, std::u16string_view value)
{
    if (!SectionOf(section))
        return;  // none found
    Section& target = m_Sections[section.index];
    const NameToFold written{key, true};
    const size_t k = KeyAt(target, written);
    if (k != std::u16string_view::npos) {
        SetKeyValue(target.lines[k], value);
        return;
    }
    Line line;
    line.kind = LineKind::Key;
    std::u16string name;
    // Room for the whole line, as SetKeyValue appends to this same string.
    name.reserve(key.size() + 1 + value.size());
    name = key;
    BlankLineBreaks(name);
    // SetKeyValue takes the first nameSize units as the name, so the size must be set before the
    // call.
    line.nameSize = uint32_t(name.size());
    line.text.Own(std::move(name));
    SetKeyValue(line, value);
    // After the section's last line that is not blank; the blank lines that
    // separate it from the next section stay after it.
    target.lines.push_back(std::move(line));
    target.keys.AddNew(HashName(written), target.lines.size() - 1);
}

bool CProfileFile::WriteString(const char16_t* section, const char16_t* key, const char16_t* value)
{
    if (!section)
        return false;
    // A null key deletes the section and a null value deletes the key. Deleting what is not there
    // also returns true; only a null section fails.
    if (!key)
        DeleteSection(section);
    else if (!value)
        DeleteKey(section, key);
    else
        WriteString(std::u16string_view(section), std::u16string_view(key), std::u16string_view(value));
    return true;
}

void CProfileFile::DeleteSection(std::u16string_view name)
{
    const NameToFold deleted{name};
    const size_t hash = HashName(deleted);
    const size_t s = SectionAt(deleted, hash);
    if (s == std::u16string_view::npos)
        return;
    m_SectionIndex.RemoveFirst(hash, s);
    // The count kept by the section's key index would vanish with it, and the total of
    // NameComparisons would drop.
    m_Compared.Add(m_Sections[s].keys.Probes());
    // Emptied in place, since erasing it would shift the later sections away from their indexed
    // positions. The list is compacted when gaps make up more than half of it: of 5 sections, the
    // third deletion does it (6 > 5), which spreads the cost of the new index over many deletions.
    m_Sections[s] = Section{};
    m_Sections[s].gone = true;
    if (++m_SectionGaps * 2 > m_Sections.size())
        CompactSections();
}

void CProfileFile::DeleteKey(std::u16string_view section, std::u16string_view key)
{
    const size_t s = SectionAt(NameToFold{section});
    if (s == std::u16string_view::npos)
        return;
    Section& found = m_Sections[s];
    const NameToFold deleted{key};
    const size_t k = KeyAt(found, deleted);
    if (k == std::u16string_view::npos)
        return;
    found.keys.RemoveFirst(HashName(deleted), k);
    found.lines[k] = Line{};
    found.lines[k].kind = LineKind::Gone;
    ++found.gaps;
    // Deleting the last key can leave blank lines at the end. With a=1, a blank line and b=2,
    // deleting b moves the blank line to the tail, so that the next new key lands right after a=1.
    SettleTail(found);
    if (found.gaps * 2 > found.lines.size())
        CompactLines(found);
}

// Strips gaps and blank lines off the end, so that new keys can simply be appended. The tail
// collects its lines from the last one upwards and is thus in reverse order. Key positions stay
// valid, as neither kind of line is in the key index.
void CProfileFile::SettleTail(Section& section)
{
    while (!section.lines.empty()) {
        Line& last = section.lines.back();
        // Tested before blankness, because the text of a deleted line is empty too and would be
        // saved as a blank line.
        if (last.kind == LineKind::Gone)
            --section.gaps;
        else if (TrimWide(last.text.View()).empty())
            section.blankTail.push_back(std::move(last));
        else
            break;
        section.lines.pop_back();
    }
}

// Lines move here, so the key index is rebuilt. The hint may now point at another line, which
// costs no more than a failed first try in KeyAt.
void CProfileFile::CompactLines(Section& section)
{
    std::erase_if(section.lines, [](const Line& line) { return line.kind == LineKind::Gone; });
    section.gaps = 0;
    IndexKeys(section);
}

void CProfileFile::CompactSections()
{
    std::erase_if(m_Sections, [](const Section& section) { return section.gone; });
    m_SectionGaps = 0;
    IndexSections();
}

// The result is UTF-8 without a byte order mark, whatever encoding was read, and each line gets
// the same line end, the last one included.
std::string CProfileFile::Serialize() const
{
    const std::u16string_view end = m_CrLf ? u"\r\n" : u"\n";
    std::string text;
    if (m_Read)
        text.reserve(m_Read->size());  // about the size read
    const auto add = [&text, end](const Text& line) {
        AppendUtf8(text, line.View());
        AppendUtf8(text, end);
    };
    for (const Line& line : m_Preamble)
        add(line.text);
    for (const Section& section : m_Sections) {
        if (section.gone)
            continue;
        add(section.header);
        for (const Line& line : section.lines) {
            if (line.kind != LineKind::Gone)
                add(line.text);
        }
        // Backwards, as SettleTail stored these lines last one first.
        for (auto blank = section.blankTail.rbegin(); blank != section.blankTail.rend(); ++blank)
            add(blank->text);
    }
    return text;
}

bool CProfileFile::Save() const
{
    return SaveAs(m_Path);
}

bool CProfileFile::SaveAs(const std::string& path) const
{
    return WriteFileAtomic(path, Serialize());
}

std::u16string FoldProfileName(std::u16string_view name)
{
    return Fold(name);
}

char16_t FoldProfileUnitPastAscii(char16_t unit)
{
    // Works on one unit alone, so the length never changes; the halves of a surrogate pair come
    // back as they are.
    return char16_t(QChar(unit).toCaseFolded().unicode());
}

std::u16string DecodeProfileBytes(std::string_view bytes)
{
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xFE)
        return DecodeUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && uint8_t(bytes[0]) == 0xFE && uint8_t(bytes[1]) == 0xFF)
        return DecodeUtf16(bytes.substr(2), true);
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    std::u16string ascii;
    if (WidenAscii(bytes, ascii))
        return ascii;
    const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
    // Stateless makes a sequence cut off at the end count as an error, instead of being held back
    // for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(view);
    // The decoder runs only when its result is turned into the QString above, so the error can be
    // asked for only after that. A byte such as 0x83 with no lead byte before it is not UTF-8 and
    // sends the whole text to the ANSI decoder.
    if (!utf8.hasError())
        return ProfileFromQString(text);
    return DecodeAnsiText(bytes);
}

std::u16string_view StripProfileQuotes(std::u16string_view value)
{
    // Only one matching pair goes, and a single quote mark on its own stays.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

PROFILELINE ReadProfileLine(std::u16string_view text, std::u16string_view& name, std::u16string_view& value)
{
    const std::u16string_view body = TrimWide(text);
    // The last bracket closes the header, so "[a]b]" names the section "a]b", and what follows
    // that bracket is ignored. Without a closing bracket the line can still be a key: "[a=1" has
    // the name "[a".
    const size_t close = body.rfind(u']');
    if (!body.empty() && body.front() == u'[' && close != std::u16string_view::npos) {
        name = TrimWide(body.substr(1, close - 1));
        return PROFILELINE::Section;
    }
    // The first equals sign splits the line: "a=b=c" has the value "b=c".
    const size_t equals = body.find(u'=');
    if (body.empty() || body.front() == u';' || equals == std::u16string_view::npos)
        return PROFILELINE::Other;
    name = TrimWide(body.substr(0, equals));
    value = TrimWide(body.substr(equals + 1));
    return PROFILELINE::Key;
}

// ---- Win32-named forms --------------------------------------------------------

uint32_t GetPrivateProfileIntW(const char16_t* section, const char16_t* key, int32_t def, const char16_t* file)
{
    if (!section || !key)
        return uint32_t(def);
    CProfileFile profile;
    profile.Load(PathOf(file));
    return profile.GetInt(section, key, def);
}

uint32_t GetPrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* def, char16_t* buffer,
                                  uint32_t size, const char16_t* file)
{
    CProfileFile profile;
    profile.Load(PathOf(file));
    if (!section || !key)
        return uint32_t(CopyText(buffer, size, u""));
    return profile.GetString(section, key, def, buffer, size);
}

int32_t WritePrivateProfileStringW(const char16_t* section, const char16_t* key, const char16_t* value,
                                   const char16_t* file)
{
    CProfileFile profile;
    // A file that exists but cannot be read ends the call here; going on would save a file holding
    // nothing but this one entry.
    if (!section || !profile.Load(PathOf(file)))
        return 0;
    profile.WriteString(section, key, value);
    return profile.Save() ? 1 : 0;
}

// ---- numbers ------------------------------------------------------------------

namespace {

// A number as the Windows integer reader reads it, its magnitude both
// modulo 2^32 and saturated at kSaturatedMagnitude.
struct PROFILEINTEGER {
    uint32_t modulo = 0;
    uint64_t saturated = 0;
    bool negative = false;
    bool digits = false;  // any digit (a base prefix's 0 counts)
};

// Far above any 32-bit value, so those stay exact, yet low enough that one more digit cannot
// overflow 64 bits. "4294967297" gives 1 modulo 2^32 and itself in saturated.
constexpr uint64_t kSaturatedMagnitude = uint64_t(1) << 40;

PROFILEINTEGER ParseProfileInteger(std::u16string_view text)
{
    PROFILEINTEGER number;
    size_t i = 0;
    while (i < text.size() && text[i] <= u' ')
        ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        number.negative = text[i++] == u'-';
    uint32_t base = 10;
    if (i + 1 < text.size() && text[i] == u'0') {
        const char16_t prefix = text[i + 1];
        // Only lower-case prefixes count: "0x1F" is 31, while "0X1F" stops at the X and gives 0. A
        // leading zero alone does not mean octal, so "010" is ten.
        base = prefix == u'x' ? 16 : prefix == u'o' ? 8 : prefix == u'b' ? 2 : 10;
        if (base != 10) {
            i += 2;
            number.digits = true;
        }
    }
    for (; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Higher than any base, so a character that is no digit or letter ends the number.
        uint32_t digit = 99;
        if (c >= u'0' && c <= u'9')
            digit = uint32_t(c - u'0');
        else if (c >= u'a' && c <= u'z')
            digit = uint32_t(c - u'a' + 10);
        else if (c >= u'A' && c <= u'Z')
            digit = uint32_t(c - u'A' + 10);
        if (digit >= base)
            break;
        number.digits = true;
        number.modulo = number.modulo * base + digit;
        number.saturated = std::min(number.saturated * base + digit, kSaturatedMagnitude);
    }
    return number;
}

}  // namespace

uint32_t ProfileTextToInt(std::u16string_view text)
{
    const PROFILEINTEGER number = ParseProfileInteger(text);
    // Unsigned negation wraps: "-1" gives 4294967295, the bits of an int32_t -1.
    return number.negative ? 0u - number.modulo : number.modulo;
}

bool ProfileTextToNumber(std::u16string_view text, int64_t* value)
{
    const PROFILEINTEGER number = ParseProfileInteger(text);
    if (!number.digits)
        return false;
    *value = number.negative ? -int64_t(number.saturated) : int64_t(number.saturated);
    return true;
}

double ProfileTextToDouble(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]) && text[i] != 0x1A)
        ++i;
    std::string ascii;
    for (; i < text.size() && text[i] > 0 && text[i] < 0x80; ++i)
        ascii += char(text[i]);
    size_t from = 0;
    // from_chars accepts no leading plus, so one is skipped. Before a second sign it stays, which
    // makes "+-5" fail and give 0.
    if (ascii.size() > 1 && ascii[0] == '+' && ascii[1] != '-' && ascii[1] != '+')
        from = 1;
    double value = 0.0;
    const char* first = ascii.data() + from;
    const auto [end, ec] = std::from_chars(first, ascii.data() + ascii.size(), value);
    // from_chars leaves value alone when the number does not fit, so strtod_l supplies the limit:
    // infinity for "1e999", 0 for "1e-999".
    if (ec == std::errc::result_out_of_range)
        return strtod_l(ascii.c_str(), nullptr, CLocale());
    return ec == std::errc() ? value : 0.0;
}

std::u16string ProfileIntText(int32_t value)
{
    char buffer[16];
    // The longest text, "-2147483648", has 11 characters. to_chars writes no terminator, so
    // result.ptr marks the end.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::u16string(buffer, result.ptr);
}

std::u16string ProfileDoubleText(double value)
{
    // The largest double takes 309 digits before the point; with sign, point and 6 decimals that
    // is 317 characters.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::u16string(buffer, result.ptr);
}

/*
 * Translates typed values to and from the text of profile sections. A query trims the key path,
 * fetches the value's text and lets the type prefix decide whether it parses as the wanted type. A
 * write goes the other way: it puts the values as text into a separately loaded copy, saves that,
 * and only then takes the saved text over into the store's own index. Whenever m_File is parsed,
 * IndexKeys must follow, since m_KeyPaths points into it. The constructor and Write take the
 * process-wide lock; Reload leaves that to its caller.
 */
#include "platform/KeyStore.h"

#include "platform/AtomicFile.h"
#include "platform/HexDigit.h"
#include "platform/PrivateProfile.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

constexpr std::u16string_view kDwordPrefix = u"dword:";
constexpr std::u16string_view kBinaryPrefix = u"hex:";

// The file accesses of every store in the process, one at a time.
std::mutex& StoreLock()
{
    static std::mutex lock;
    return lock;
}

bool IsEdge(char16_t c)
{
    return c == u'\\' || c == u' ' || c == u'\t';
}

std::u16string_view NormalKeyView(std::u16string_view key)
{
    while (!key.empty() && IsEdge(key.front()))
        key.remove_prefix(1);
    while (!key.empty() && IsEdge(key.back()))
        key.remove_suffix(1);
    return key;
}

// Takes the type prefix off text; false when text does not start with it.
bool StripPrefix(std::u16string_view& text, std::u16string_view prefix)
{
    // Only the text is folded, so the prefix constants must themselves be written in folded form.
    if (text.size() < prefix.size() || FoldProfileName(text.substr(0, prefix.size())) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    return true;
}

// Up to 8 hex digits and nothing else.
bool ParseDword(std::u16string_view digits, uint32_t& value)
{
    // Eight digits fill 32 bits exactly, so the shifts below lose nothing; value is written only
    // once every digit has passed.
    if (digits.empty() || digits.size() > 8)
        return false;
    uint32_t result = 0;
    for (char16_t c : digits) {
        const int digit = HexDigit(c);
        if (digit < 0)
            return false;
        result = result << 4 | uint32_t(digit);
    }
    value = result;
    return true;
}

// Bytes of one or two hex digits each, separated by commas, blanks allowed.
bool ParseBytes(std::u16string_view list, std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> result;
    while (!list.empty()) {
        const size_t comma = list.find(u',');
        std::u16string_view item = list.substr(0, comma);
        while (!item.empty() && IsEdge(item.front()))
            item.remove_prefix(1);
        while (!item.empty() && IsEdge(item.back()))
            item.remove_suffix(1);
        uint32_t value = 0;
        // ParseDword refuses an empty item, so "1,,2" fails, while "0,ff" gives the bytes 0 and
        // 255. An empty list never enters the loop and yields no bytes, which matches how
        // ValueText writes an empty binary value.
        if (item.size() > 2 || !ParseDword(item, value))
            return false;
        result.push_back(uint8_t(value));
        if (comma == std::u16string_view::npos)
            break;
        list.remove_prefix(comma + 1);
        if (list.empty())
            return false;  // a trailing comma
    }
    bytes = std::move(result);
    return true;
}

std::u16string ValueText(const KEYVALUE& value)
{
    char buffer[16];
    std::u16string text;
    if (value.type == KEYVALUETYPE::Dword) {
        std::snprintf(buffer, sizeof buffer, "%08x", value.dword);
        text = kDwordPrefix;
        text.append(buffer, buffer + 8);
        return text;
    }
    text = kBinaryPrefix;
    for (size_t i = 0; i < value.bytes.size(); ++i) {
        // Each byte after the first brings its comma along and so takes three characters: 0 and
        // 255 become "00,ff".
        std::snprintf(buffer, sizeof buffer, "%s%02x", i ? "," : "", value.bytes[i]);
        text.append(buffer, buffer + (i ? 3 : 2));
    }
    return text;
}

// The first level of path below the folded prefix, or empty when path does
// not lie below it.
std::u16string_view LevelBelow(std::u16string_view path, const std::u16string& foldedPrefix)
{
    if (!foldedPrefix.empty()) {
        // The backslash check keeps "ab\c" from counting as below "a"; a path equal to the prefix
        // is too short to pass. Of "a\b\c" below "a" the level "b" is left.
        if (path.size() <= foldedPrefix.size() + 1 ||
            FoldProfileName(path.substr(0, foldedPrefix.size())) != foldedPrefix || path[foldedPrefix.size()] != u'\\')
            return {};
        path.remove_prefix(foldedPrefix.size() + 1);
    }
    return path.substr(0, path.find(u'\\'));
}

}  // namespace

KEYVALUE KEYVALUE::Dword(std::u16string name, uint32_t value)
{
    KEYVALUE result;
    result.name = std::move(name);
    result.type = KEYVALUETYPE::Dword;
    result.dword = value;
    return result;
}

KEYVALUE KEYVALUE::Binary(std::u16string name, std::vector<uint8_t> bytes)
{
    KEYVALUE result;
    result.name = std::move(name);
    result.type = KEYVALUETYPE::Binary;
    result.bytes = std::move(bytes);
    return result;
}

std::u16string NormalKeyPath(std::u16string_view key)
{
    return std::u16string(NormalKeyView(key));
}

CKeyStore::CKeyStore(std::string path) : m_Path(std::move(path))
{
    std::lock_guard<std::mutex> guard(StoreLock());
    m_Readable = Reload();
}

bool CKeyStore::Reload()
{
    std::string bytes;
    const bool read = ReadWholeFile(m_Path, bytes, kMaxSettingsFileBytes);
    m_File.Parse(read ? bytes : std::string());
    IndexKeys();
    return read || access(m_Path.c_str(), F_OK) != 0;  // a missing file reads as empty
}

void CKeyStore::IndexKeys()
{
    std::vector<std::u16string_view> paths = m_File.AllSectionNames();
    // Trimming moves only the ends of the views; they still point into m_File, so a new Parse
    // needs a new index.
    for (std::u16string_view& path : paths)
        path = NormalKeyView(path);
    m_KeyPaths.Build(paths);
}

bool CKeyStore::KeyExists(std::u16string_view key) const
{
    return m_KeyPaths.Exists(NormalKeyView(key));
}

bool CKeyStore::FindValue(std::u16string_view key, std::u16string_view name, std::u16string& text) const
{
    return m_File.Find(NormalKeyPath(key), name, text);
}

bool CKeyStore::QueryDword(std::u16string_view key, std::u16string_view name, uint32_t& value) const
{
    std::u16string text;
    if (!FindValue(key, name, text))
        return false;
    std::u16string_view digits = text;
    return StripPrefix(digits, kDwordPrefix) && ParseDword(digits, value);
}

bool CKeyStore::QueryBinary(std::u16string_view key, std::u16string_view name, std::vector<uint8_t>& bytes) const
{
    std::u16string text;
    if (!FindValue(key, name, text))
        return false;
    std::u16string_view list = text;
    return StripPrefix(list, kBinaryPrefix) && ParseBytes(list, bytes);
}

std::vector<std::u16string> CKeyStore::SubKeys(std::u16string_view key) const
{
    // An empty prefix, the root, makes LevelBelow return the first level of each path.
    const std::u16string folded = FoldProfileName(NormalKeyPath(key));
    std::vector<std::u16string> names;
    std::vector<std::u16string> seen;
    for (const std::u16string_view name : m_File.SectionNames()) {
        const std::u16string_view path = NormalKeyView(name);
        const std::u16string_view level = LevelBelow(path, folded);
        if (level.empty())
            continue;
        std::u16string foldedLevel = FoldProfileName(level);
        // Keys that differ only in letter case are one key; the spelling met first is the one
        // returned.
        if (std::find(seen.begin(), seen.end(), foldedLevel) != seen.end())
            continue;
        seen.push_back(std::move(foldedLevel));
        names.emplace_back(level);
    }
    return names;
}

bool CKeyStore::Write(const std::vector<KEYWRITE>& writes)
{
    std::lock_guard<std::mutex> guard(StoreLock());
    CProfileFile file;
    // The change is made in a copy loaded now, which keeps what other stores have written to the
    // file since this store read it.
    if (!file.Load(m_Path))
        return false;
    for (const KEYWRITE& write : writes) {
        const std::u16string key = NormalKeyPath(write.key);
        // The section comes first so that a key without values exists too.
        file.AddSection(key);
        for (const KEYVALUE& value : write.values)
            file.WriteString(key, value.name, ValueText(value));
    }
    if (!file.Save())
        return false;
    // Taken from the text just saved, without a second read; done after Save so that a failure
    // leaves the store's answers as they were.
    m_File.Parse(file.Serialize());
    IndexKeys();
    m_Readable = true;
    return true;
}

bool CKeyStore::CreateKey(std::u16string_view key)
{
    return Write({KEYWRITE{std::u16string(key), {}}});
}

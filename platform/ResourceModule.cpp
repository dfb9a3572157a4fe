/*
 * Turns a string file into a map from id to UTF-16 text, and entries into such a file. Parse walks
 * the lines, undoes the escapes and converts from UTF-8; Serialize goes the opposite way. One
 * malformed line rejects the whole file, and LoadStringW hands out a bounded copy of what Find
 * returns.
 */
#include "platform/ResourceModule.h"

#include "platform/AtomicFile.h"
#include "platform/WideText.h"

#include <charconv>

// File format: UTF-8 text. The first line is the magic; every further line is
// "<id>\t<text>" with \\, \t, \r and \n escaped. Nothing in it is executed.
namespace {

constexpr std::string_view kMagic = "ZORMEASURE STRINGTABLE 1";

std::string Escape(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

bool Unescape(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        // A backslash at the very end escapes nothing and makes the text malformed; out then holds
        // the part decoded so far.
        if (++i == text.size())
            return false;
        switch (text[i]) {
        case '\\': out += '\\'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        default: return false;
        }
    }
    return true;
}

}  // namespace

CResourceModule::CResourceModule(const std::vector<STRINGENTRY>& entries)
{
    // emplace keeps the first text of a repeated id, whereas Parse assigns and so keeps the last.
    for (const STRINGENTRY& e : entries)
        m_Texts.emplace(e.id, e.text);
}

std::unique_ptr<CResourceModule> CResourceModule::LoadFile(const std::string& path)
{
    std::string data;
    if (!ReadWholeFile(path, data, kMaxSettingsFileBytes))
        return nullptr;
    return Parse(data);
}

std::unique_ptr<CResourceModule> CResourceModule::Parse(std::string_view data)
{
    auto module = std::make_unique<CResourceModule>();
    size_t pos = 0;
    bool first = true;
    std::string text;
    while (pos < data.size()) {
        size_t end = data.find('\n', pos);
        if (end == std::string_view::npos)
            end = data.size();
        const std::string_view line = data.substr(pos, end - pos);
        pos = end + 1;
        if (first) {
            if (line != kMagic)
                return nullptr;
            first = false;
            continue;
        }
        if (line.empty())
            continue;
        const size_t tab = line.find('\t');
        uint32_t id = 0;
        if (tab == std::string_view::npos)
            return nullptr;
        // The digits must reach right up to the tab: id "12" is taken, while "12x", an empty id, a
        // sign or a number too big for 32 bits is refused.
        const auto [ptr, ec] = std::from_chars(line.data(), line.data() + tab, id);
        if (ec != std::errc() || ptr != line.data() + tab || !Unescape(line.substr(tab + 1), text))
            return nullptr;
        module->m_Texts[id] = FromUtf8(text);
    }
    // Here first is still true only for empty data, which has no magic line. The explicit move is
    // needed because a unique_ptr inside a conditional expression would otherwise be copied.
    return first ? nullptr : std::move(module);
}

std::string CResourceModule::Serialize(const std::vector<STRINGENTRY>& entries)
{
    std::string out(kMagic);
    out += '\n';
    for (const STRINGENTRY& e : entries)
        out += std::to_string(e.id) + "\t" + Escape(ToUtf8(e.text)) + "\n";
    return out;
}

const std::u16string* CResourceModule::Find(uint32_t id) const
{
    const auto it = m_Texts.find(id);
    return it == m_Texts.end() ? nullptr : &it->second;
}

int LoadStringW(const CResourceModule* module, uint32_t id, char16_t* buf, int cap)
{
    if (!buf || cap <= 0)
        return 0;
    // Terminated before the look-up, so that an unknown id or a null module leaves an empty
    // string.
    buf[0] = 0;
    const std::u16string* text = module ? module->Find(id) : nullptr;
    return text ? int(CopyText(buf, size_t(cap), *text)) : 0;
}

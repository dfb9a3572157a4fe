#pragma once
// A string table of one user-interface language, keyed by string id. The
// Japanese table is built into the program; the English table is a data file
// beside the program, read at start-up.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct STRINGENTRY {
    uint32_t id;
    const char16_t* text;
};

class CResourceModule {
public:
    CResourceModule() = default;
    explicit CResourceModule(const std::vector<STRINGENTRY>& entries);

    // The table in a string file, or null when the file cannot be read or is
    // not a string file.
    static std::unique_ptr<CResourceModule> LoadFile(const std::string& path);
    // Parses the contents of a string file; null when malformed.
    static std::unique_ptr<CResourceModule> Parse(std::string_view data);
    // The contents of a string file holding these entries.
    static std::string Serialize(const std::vector<STRINGENTRY>& entries);

    const std::u16string* Find(uint32_t id) const;
    size_t Count() const { return m_Texts.size(); }

private:
    std::unordered_map<uint32_t, std::u16string> m_Texts;
};

// Copies the text of id from module into buf (cap units, terminator
// included), cut to cap - 1 units. Returns the units copied, 0 when the
// module is null or has no such text.
int LoadStringW(const CResourceModule* module, uint32_t id, char16_t* buf, int cap);

// File name of the English string table, beside the program.
inline constexpr char kEnglishResourceFile[] = "ResourceEng.dat";

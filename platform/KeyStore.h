#pragma once
// The current user's registry keys, kept in a file ("UserKeys.ini" in the
// settings folder). A key is a path of names joined by '\' (blanks and
// backslashes at either end dropped; the empty path is the root); paths
// compare without regard to letter case and are never turned into file
// paths. Each key that holds values or was made empty is one section of
// the file, named by its path; a key exists when it has a section or a key
// below it has one. A value is a 32-bit number, "Name=dword:0000000a", or
// bytes, "Name=hex:00,ff".
//
// A store reads the file when it is made and after each write; reads answer
// from what it read, through one index of its sections and keys
// (CProfileIndex) and one of its key paths (CKeyStoreIndex), each look-up in
// logarithmic time. A write reads the file afresh, changes it and replaces
// it once through the atomic writer, so that a store on the same file sees
// either the whole change or none of it. One lock in the process keeps the
// stores' file accesses apart (start-up reads on the camera-open worker).
#include "platform/KeyStoreIndex.h"
#include "platform/ProfileIndex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class KEYVALUETYPE : uint8_t { Dword, Binary };

struct KEYVALUE {
    std::u16string name;
    KEYVALUETYPE type = KEYVALUETYPE::Dword;
    uint32_t dword = 0;
    std::vector<uint8_t> bytes;

    static KEYVALUE Dword(std::u16string name, uint32_t value);
    static KEYVALUE Binary(std::u16string name, std::vector<uint8_t> bytes);
};

// The values to set in one key (made with the keys above it when missing).
struct KEYWRITE {
    std::u16string key;
    std::vector<KEYVALUE> values;
};

class CKeyStore {
public:
    explicit CKeyStore(std::string path);
    // The key index holds views of the store's own text.
    CKeyStore(const CKeyStore&) = delete;
    CKeyStore& operator=(const CKeyStore&) = delete;

    const std::string& Path() const { return m_Path; }
    // False when the file exists but could not be read (the store is then
    // empty and refuses to write, so that it never replaces what it could
    // not read).
    bool Readable() const { return m_Readable; }

    bool KeyExists(std::u16string_view key) const;
    // False when the key or the value is missing, malformed or of the other
    // type; value is then unchanged.
    bool QueryDword(std::u16string_view key, std::u16string_view name, uint32_t& value) const;
    bool QueryBinary(std::u16string_view key, std::u16string_view name, std::vector<uint8_t>& bytes) const;
    // The names of the keys directly below key, in the order they were made.
    std::vector<std::u16string> SubKeys(std::u16string_view key) const;

    // Makes the keys and sets their values in one replacement of the file.
    // False, with the file and this store unchanged, when the file could not
    // be read or written.
    bool Write(const std::vector<KEYWRITE>& writes);
    bool CreateKey(std::u16string_view key);

private:
    // Reads and indexes the file's bytes; false when the file exists but
    // could not be read (the store is then empty).
    bool Reload();
    void IndexKeys();
    bool FindValue(std::u16string_view key, std::u16string_view name, std::u16string& text) const;

    std::string m_Path;
    CProfileIndex m_File;
    // The keys that exist: views of m_File.
    CKeyStoreIndex m_KeyPaths;
    bool m_Readable = true;
};

// The key path with blanks and backslashes at both ends dropped.
std::u16string NormalKeyPath(std::u16string_view key);

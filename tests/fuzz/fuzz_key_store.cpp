// The key store on any file: reading never fails hard, and a value written
// through it reads back while every other value of the key keeps its answer.
#include "platform/KeyStore.h"

#include "tests/fuzz/FuzzFile.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string& StorePath()
{
    // Built on the first call and kept, so each input in the process overwrites the same file.
    static const std::string path = FuzzTempPath("UserKeys.ini");
    return path;
}

constexpr const char16_t* kKeys[] = {u"K", u"Software\\Zorvik\\RadUvaSdk\\Gain", u"a\\b", u""};
constexpr const char16_t* kNames[] = {u"Global", u"ExposureEx", u"v", u"Size"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        // The inner block closes the stream, which flushes the bytes before the store is given the
        // path.
        std::ofstream file(StorePath(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    CKeyStore store(StorePath());
    // Answers taken ahead of the write, indexed by key and name, for the comparison at the end.
    uint32_t before[4][4] = {};
    bool had[4][4] = {};
    for (int k = 0; k < 4; ++k) {
        store.KeyExists(kKeys[k]);
        store.SubKeys(kKeys[k]);
        for (int n = 0; n < 4; ++n) {
            had[k][n] = store.QueryDword(kKeys[k], kNames[n], before[k][n]);
            std::vector<uint8_t> bytes;
            store.QueryBinary(kKeys[k], kNames[n], bytes);
        }
    }
    // A refused write ends the input here, with nothing compared.
    if (!store.Write({{u"K", {KEYVALUE::Dword(u"v", 0x1234abcd)}}}))
        return 0;
    // A second object on the same path, so the checks don't rest on what the first one holds in
    // memory.
    const CKeyStore again(StorePath());
    uint32_t value = 0;
    if (!again.QueryDword(u"K", u"v", value) || value != 0x1234abcd || !again.KeyExists(u"K"))
        __builtin_trap();
    // Starts at 1 because entry 0 is the key just written, where v may rightly differ from its
    // earlier answer.
    for (int k = 1; k < 4; ++k) {
        for (int n = 0; n < 4; ++n) {
            uint32_t now = 0;
            const bool has = again.QueryDword(kKeys[k], kNames[n], now);
            if (has != had[k][n] || (has && now != before[k][n]))
                __builtin_trap();
        }
    }
    return 0;
}

#pragma once
// A simulated device memory or register file: values by address, unset
// addresses reading as the blank value, and addresses that fail to read.
// Thread-safe.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace zmtest {

class CSimMemory {
public:
    explicit CSimMemory(uint32_t blank = 0xFF) : m_Blank(blank) {}

    // False for a failing address.
    bool Read(uint32_t address, uint32_t* value) const;
    // What the address holds, whether or not reads of it fail.
    uint32_t Held(uint32_t address) const;
    void Write(uint32_t address, uint32_t value);
    // Bytes of `text` from `start`, one a character.
    void WriteText(uint32_t start, const std::string& text);
    void Fail(uint32_t address);

private:
    mutable std::mutex m_Lock;
    uint32_t m_Blank;
    std::map<uint32_t, uint32_t> m_Values;
    std::set<uint32_t> m_Failing;
};

}  // namespace zmtest

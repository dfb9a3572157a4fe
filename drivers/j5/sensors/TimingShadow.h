#pragma once
// The last value written to each timing-generator register of the KAI
// heads: registers below 0x8000 in one table, those from 0x8000 in the
// other, by the low 12 bits. Every entry starts as 0xAAAAAAAA, the mark of
// a register never written.
#include <cstdint>

class CTimingShadow {
public:
    CTimingShadow();
    void Store(uint32_t reg, uint32_t value);
    // 1 and the value, 0 for a register never written.
    int32_t Lookup(uint32_t reg, int32_t* value) const;

private:
    static constexpr uint32_t kNeverWritten = 0xAAAAAAAA;
    uint32_t& Entry(uint32_t reg);
    const uint32_t& Entry(uint32_t reg) const;

    uint32_t m_Low[4096];
    uint32_t m_High[4096];
};

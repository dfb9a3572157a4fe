#pragma once
// The value last written to each register of a sensor whose registers are
// not read back, keyed by the whole register address; 0 for a register never
// written.
#include <cstdint>
#include <map>

class CRegisterShadow {
public:
    void Store(uint32_t reg, uint8_t value) { m_Values[reg] = value; }
    uint8_t Lookup(uint32_t reg) const
    {
        const auto found = m_Values.find(reg);
        return found == m_Values.end() ? 0 : found->second;
    }

private:
    std::map<uint32_t, uint8_t> m_Values;
};

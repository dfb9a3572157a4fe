/*
 * Keeps values by address under one lock; marking an address as failing stops Read but leaves its
 * value for Held.
 */
#include "tests/support/SimMemory.h"

namespace zmtest {

bool CSimMemory::Read(uint32_t address, uint32_t* value) const
{
    std::lock_guard lock(m_Lock);
    // A failing read returns before *value is touched.
    if (m_Failing.count(address))
        return false;
    const auto it = m_Values.find(address);
    if (value)
        *value = it == m_Values.end() ? m_Blank : it->second;
    return true;
}

uint32_t CSimMemory::Held(uint32_t address) const
{
    std::lock_guard lock(m_Lock);
    const auto it = m_Values.find(address);
    return it == m_Values.end() ? m_Blank : it->second;
}

void CSimMemory::Write(uint32_t address, uint32_t value)
{
    std::lock_guard lock(m_Lock);
    m_Values[address] = value;
}

void CSimMemory::WriteText(uint32_t start, const std::string& text)
{
    // Write locks for each character, so a reader may see part of the text. The cast stores
    // character 0xE9 as 0xE9, without sign extension.
    for (size_t i = 0; i < text.size(); ++i)
        Write(start + uint32_t(i), uint8_t(text[i]));
}

void CSimMemory::Fail(uint32_t address)
{
    std::lock_guard lock(m_Lock);
    m_Failing.insert(address);
}

}  // namespace zmtest

/*
 * Store and Lookup share Entry, which picks the table by bit 15 and the slot by the low 12 bits,
 * so registers differing only in bits 12 to 14 share a slot.
 */
#include "drivers/j5/sensors/TimingShadow.h"

#include <cstring>

CTimingShadow::CTimingShadow()
{
    // Filling by bytes works because the never-written mark is the same byte four times.
    std::memset(m_Low, 0xAA, sizeof m_Low);
    std::memset(m_High, 0xAA, sizeof m_High);
}

uint32_t& CTimingShadow::Entry(uint32_t reg)
{
    return (reg & 0x8000 ? m_High : m_Low)[reg & 0xFFF];
}

const uint32_t& CTimingShadow::Entry(uint32_t reg) const
{
    return (reg & 0x8000 ? m_High : m_Low)[reg & 0xFFF];
}

void CTimingShadow::Store(uint32_t reg, uint32_t value)
{
    Entry(reg) = value;
}

int32_t CTimingShadow::Lookup(uint32_t reg, int32_t* value) const
{
    const uint32_t entry = Entry(reg);
    if (!value || entry == kNeverWritten)
        return 0;
    *value = int32_t(entry);
    return 1;
}

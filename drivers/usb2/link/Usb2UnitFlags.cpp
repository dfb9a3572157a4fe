/*
 * Grants a unit's first open once until the flags are cleared; without kept flags, or with an
 * index outside them, every open counts as first.
 */
#include "drivers/usb2/link/Usb2UnitFlags.h"

bool CUsb2UnitFlags::TakeFirstOpen(int32_t index)
{
    if (!m_Kept || index < 0 || index >= USB2_PROBED_UNITS)
        return true;
    if (m_Set[index])
        return false;
    m_Set[index] = true;
    return true;
}

bool CUsb2UnitFlags::IsSet(int32_t index) const
{
    return m_Kept && index >= 0 && index < USB2_PROBED_UNITS && m_Set[index];
}

void CUsb2UnitFlags::Clear()
{
    for (bool& set : m_Set)
        set = false;
}

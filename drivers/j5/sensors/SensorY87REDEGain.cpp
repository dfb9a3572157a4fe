/*
 * Sets the global gain through a text console command. The gain is capped at the geometry's
 * maximum, and the stored value changes only after the send succeeds.
 */
#include "drivers/j5/sensors/SensorY87REDE.h"

#include <algorithm>
#include <cstdio>

int32_t CSensorY87REDE::SetGlobalGain(int32_t gain)
{
    constexpr int32_t kResends = 3;
    if (!m_Controller)
        return 0;
    const int32_t g = std::min(gain, m_Geometry.m_GlobalGain.Max);
    char command[32] = {};
    const int32_t length = std::snprintf(command, sizeof command, "g -v %d\n", g);
    if (!SendConsoleCommand(kResends, command, length, nullptr, 0))
        return 0;
    m_Geometry.m_GlobalGain.Value = g;
    return 1;
}

/*
 * Sends five board commands per gain index; the unsigned cast lets one comparison reject negative
 * indexes too.
 */
#include "drivers/j5/sensors/SensorGainTables.h"
#include "drivers/j5/sensors/SensorNP62.h"

int32_t CSensorNP62::SetGlobalGain(int32_t index)
{
    if (uint32_t(index) >= uint32_t(NP62_GAIN_INDEXES))
        return 0;
    for (int32_t i = 0; i < 5; ++i)
        SendBoardCommand(kNp62GainCommands[i], g_Np62GainArguments[index][i]);
    return 1;
}

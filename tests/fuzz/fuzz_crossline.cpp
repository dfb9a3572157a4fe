// The cross-line file reader on any bytes: what it adds is written back and
// read again unchanged.
#include "measure/CrossLineFile.h"
#include "measure/MeasureChain.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMeasureChain chain;
    const int32_t added = LoadCrossLines(data, size, chain);
    const std::string stored = StoreCrossLines(chain);
    if (added != chain.m_Count || stored.size() != size_t(added) * sizeof(CROSSLINESLOT))
        __builtin_trap();

    CMeasureChain again;
    if (LoadCrossLines(reinterpret_cast<const uint8_t*>(stored.data()), stored.size(), again) != added
        || StoreCrossLines(again) != stored)
        __builtin_trap();
    return 0;
}

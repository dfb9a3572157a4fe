#pragma once
// What the sensor chip and the FPGA of the simulated camera were written,
// picked by register, in order.
#include "tests/support/SimFx3Device.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zmtest {

using ChipWrites = std::vector<std::pair<uint32_t, uint32_t>>;
using FpgaWrites = std::vector<std::pair<uint8_t, uint8_t>>;

template <typename Write, typename Register>
std::vector<Write> PickWrites(const std::vector<Write>& writes, std::initializer_list<Register> registers)
{
    std::vector<Write> picked;
    for (const Write& write : writes) {
        if (std::find(registers.begin(), registers.end(), write.first) != registers.end())
            picked.push_back(write);
    }
    return picked;
}

inline ChipWrites WritesTo(const CSimSensorChip& chip, std::initializer_list<uint32_t> registers)
{
    return PickWrites(chip.m_Writes, registers);
}

inline FpgaWrites FpgaWritesTo(const CSimFpga& fpga, std::initializer_list<uint8_t> registers)
{
    return PickWrites(fpga.m_Writes, registers);
}

}  // namespace zmtest

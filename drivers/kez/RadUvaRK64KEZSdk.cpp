/*
 * Adapts the inherited camera class to another sensor: the constructor passes its gain numbers, an
 * override supplies its start-up steps, and clock modes are translated to a value kept equal in
 * two registers.
 */
#include "drivers/kez/RadUvaRK64KEZSdk.h"

namespace {

constexpr int32_t kRK64KEZKind = 82;
constexpr uint16_t kRK64KEZClockRegister = 0x302;
constexpr uint16_t kClockRegister2 = 0x30A;

// Registers 0x306 and 0x3016 appear twice; the later entry has to come last, so keep the order.
const KEZSTEP kRK64Startup[] = {
    {0x300, 4}, {0x302, 2}, {0x304, 1}, {0x306, 0x20}, {0x308, 8}, {0x30A, 2}, {0x3016, 0x101, KEZ_OR},
    {0x316C, 0x429}, {0x3174, 0x8000}, {0x3E40, 0xDC05}, {0x3E42, 0x6E22}, {0x3E44, 0xDC22},
    {0x3E46, 0xFF00}, {0x3ED4, 0xF998}, {0x3ED6, 0x9789}, {0x3EDE, 0xE430}, {0x3EE0, 0xA43F},
    {0x3EE2, 0xA4B7}, {0x3EEC, 0x1C1C}, {0x31AE, 0x301}, {0x301A, 0x10DC}, {0x3040, 0x241},
    {0x342, 0xEC0}, {0x340, 0xB4C}, {0x3010, 0x48}, {0x3014, 0x228}, {0x3170, 0x71}, {0x306, 0x10},
    {0x3016, 0x121}, {0x3070, 4},
};

}  // namespace

// Does not open the camera, so a derived model can call Open from its own body, where its
// overrides already apply.
CRadUvaRK64KEZSdk::CRadUvaRK64KEZSdk(int32_t kind) : CRadUvaQP32KEZSdk(kind, {0x7F, 0x1100}) {}

CRadUvaRK64KEZSdk::CRadUvaRK64KEZSdk() : CRadUvaRK64KEZSdk(kRK64KEZKind)
{
    Open(0);
}

std::span<const KEZSTEP> CRadUvaRK64KEZSdk::StartupList() const
{
    return kRK64Startup;
}

uint32_t CRadUvaRK64KEZSdk::ClockValue(int32_t mode)
{
    return mode == 1 ? 4 : mode == 2 ? 1 : 2;
}

int32_t CRadUvaRK64KEZSdk::SetPixelClockMode(int32_t mode)
{
    const int32_t first = WriteSensorRegister(kRK64KEZClockRegister, ClockValue(mode));
    const int32_t second = WriteSensorRegister(kClockRegister2, ClockValue(mode));
    // The second register is written even when the first write failed; 1 needs both.
    return first && second ? 1 : 0;
}

int32_t CRadUvaRK64KEZSdk::GetPixelClockMode(int32_t* mode)
{
    uint32_t value = 0;
    const int32_t done = ReadSensorRegister(kRK64KEZClockRegister, &value);
    if (mode)
        *mode = value == 4 ? 1 : value == 1 ? 2 : 0;
    return done;
}

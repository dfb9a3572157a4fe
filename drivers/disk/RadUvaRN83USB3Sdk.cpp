/*
 * Switches between triggered and free running by changing bits in two overlapping register pairs
 * while capture is paused.
 */
#include "drivers/disk/RadUvaRN83USB3Sdk.h"

namespace {

constexpr uint16_t kTriggerControl = 32;
constexpr uint16_t kRN83TriggerMode = 33;
constexpr uint16_t kFreeRunBit = 0x10;
constexpr uint16_t kModeKeep = 0xFFF0;
constexpr uint16_t kModeTriggered = 14;
constexpr uint16_t kModeFree = 1;

}  // namespace

CRadUvaRN83USB3Sdk::CRadUvaRN83USB3Sdk() : CRadUvaUSB3CCDLib(40) {}

int32_t CRadUvaRN83USB3Sdk::SetExtTrigger(int32_t on, int32_t)
{
    UnderPause(0, [&] {
        uint16_t control = 0;
        uint16_t mode = 0;
        ReadRegister16(kTriggerControl, &control);
        ReadRegister16(kRN83TriggerMode, &mode);
        // Replaces the low four bits and keeps the rest: 0x1231 becomes 0x123E when on.
        mode = uint16_t((mode & kModeKeep) + (on ? kModeTriggered : kModeFree));
        control = on ? uint16_t(control & ~kFreeRunBit) : uint16_t(control | kFreeRunBit);
        WriteRegister16(kTriggerControl, control);
        // Must come last: the pair at 32 also covers register 33, so the other order would
        // overwrite the new mode.
        WriteRegister16(kRN83TriggerMode, mode);
        return 1;
    });
    return 1;
}

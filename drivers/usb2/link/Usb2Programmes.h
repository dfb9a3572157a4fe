#pragma once
// The start-up programmes of the USB2 sensors with 8-bit register numbers
// and 16-bit values: the reset pulse, the capability table and the fixed
// writes, as step lists for RunUsb2Programme.
#include "drivers/usb2/link/Usb2Programme.h"

#include <span>

enum class USB2PROGRAMME : int32_t {
    A,       // reset pulse on 13, table, gains and fixed writes (30 ms apart)
    B,       // reset, every register open, no writes
    C,       // reset, the 2048-column table, writes by chip version, then as A
    CAll,    // C with every register first open at 0x0101
    D,       // reset, C's table, chip version and revision, the revision-7 block
    K,       // the version read: chip version, register 253 and its revision bits
};

std::span<const USB2STEP> Usb2ProgrammeSteps(USB2PROGRAMME programme);

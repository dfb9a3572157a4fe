#pragma once
// The window of the heads that buffer frames in FPGA memory (RK94, QH62,
// KP76, NP62): the refusals they share, the frame and slot sizes in 64 bits,
// and the FPGA writes of those sizes and of the window.
#include "drivers/j5/sensors/SensorBase.h"

#include <cstdint>

struct FRAMEMEMORYHEAD {
    int32_t XGrain, WidthGrain;  // x and width multiples of these
    int32_t YGrain;              // y and height multiples of this
    uint32_t SlotClearBits;      // 0: slot = S + 16384; else (S & ~(2^bits - 1)) + 2^bits
    int32_t SlotShift;           // registers 120-123 take the slot size shifted right by this
};

struct FRAMEMEMORYSIZES {
    uint64_t FrameBytes;  // S, rounded up to 16384
    uint64_t SlotBytes;   // E
    uint64_t Slots;       // T: slots of E in 1 GiB, even, at most 0xFFFE
};

// x, y at least 0, width and height at least 8, aligned, inside the array.
bool FrameMemoryWindowFits(const CSensorBase& s, const FRAMEMEMORYHEAD& head, int32_t x, int32_t width, int32_t y,
                           int32_t height);
FRAMEMEMORYSIZES FrameMemorySizes(const FRAMEMEMORYHEAD& head, uint64_t bytesPerPixel, int32_t width, int32_t height);
// The slot size into 120-123 and the frame size in KiB into 124-126.
void WriteFrameMemorySizes(CControllerBase& c, const FRAMEMEMORYHEAD& head, const FRAMEMEMORYSIZES& sizes);
// Registers 72, 73, 76, 77 cleared.
void ClearFrameMemoryOffsets(CControllerBase& c);

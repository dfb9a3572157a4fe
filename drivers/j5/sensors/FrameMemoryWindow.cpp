/*
 * Checks a capture window against a head's grains, derives 64-bit frame and slot sizes from it,
 * and writes those sizes to FPGA registers one byte at a time. The same head must serve both the
 * size calculation and the register writes, because its shift sets the slot unit. Register write
 * results are not looked at.
 */
#include "drivers/j5/sensors/FrameMemoryWindow.h"

#include "drivers/j5/sensors/SensorRegionMath.h"

#include <algorithm>

namespace {

constexpr int32_t kSmallest = 8;
constexpr uint64_t kFrameGrain = 16384;
constexpr uint64_t kMemoryBytes = 0x40000000;
constexpr uint64_t kMostSlots = 0xFFFE;

}  // namespace

bool FrameMemoryWindowFits(const CSensorBase& s, const FRAMEMEMORYHEAD& head, int32_t x, int32_t width, int32_t y,
                           int32_t height)
{
    return x >= 0 && y >= 0 && width >= kSmallest && height >= kSmallest && IsMultipleOf(x, head.XGrain) &&
           IsMultipleOf(width, head.WidthGrain) && IsMultipleOf(y, head.YGrain) && IsMultipleOf(height, head.YGrain) &&
           s.FitsArray(x, width, y, height);
}

FRAMEMEMORYSIZES FrameMemorySizes(const FRAMEMEMORYHEAD& head, uint64_t bytesPerPixel, int32_t width, int32_t height)
{
    FRAMEMEMORYSIZES sizes{};
    const uint64_t raw = bytesPerPixel * uint64_t(width) * uint64_t(height);
    // Rounds up to whole grains: 20000 raw bytes become 32768.
    sizes.FrameBytes = (raw + kFrameGrain - 1) / kFrameGrain * kFrameGrain;
    if (head.SlotClearBits == 0) {
        sizes.SlotBytes = sizes.FrameBytes + kFrameGrain;
    } else {
        const uint64_t unit = uint64_t(1) << head.SlotClearBits;
        // The slot ends above the frame size even when that is already aligned: with 16 bits,
        // 81920 becomes 65536 + 65536 = 131072.
        sizes.SlotBytes = (sizes.FrameBytes & ~(unit - 1)) + unit;
    }
    // Clearing bit 0 makes the count even, so a single fitting slot counts as 0.
    sizes.Slots = std::min((kMemoryBytes / sizes.SlotBytes) & ~uint64_t(1), kMostSlots);
    return sizes;
}

void WriteFrameMemorySizes(CControllerBase& c, const FRAMEMEMORYHEAD& head, const FRAMEMEMORYSIZES& sizes)
{
    const uint64_t slot = sizes.SlotBytes >> head.SlotShift;
    for (uint8_t i = 0; i < 4; ++i)
        c.WriteFpgaRegister(uint8_t(120 + i), uint8_t(slot >> (8 * i)));
    const uint64_t kib = sizes.FrameBytes >> 10;
    for (uint8_t i = 0; i < 3; ++i)
        c.WriteFpgaRegister(uint8_t(124 + i), uint8_t(kib >> (8 * i)));
}

void ClearFrameMemoryOffsets(CControllerBase& c)
{
    for (uint8_t reg : {72, 73, 76, 77})
        c.WriteFpgaRegister(reg, 0);
}

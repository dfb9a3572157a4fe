/*
 * Picks ring slots from the frame numbers alone; it takes no lock, so callers must keep the
 * numbers steady.
 */
#include "drivers/disk/DiskRingSlots.h"

int32_t NewestRingSlot(const DISKRINGNUMBERS& numbers)
{
    int32_t newest = -1;
    for (int32_t i = 0; i < int32_t(numbers.size()); ++i) {
        if (numbers[i] > 0 && (newest < 0 || numbers[i] > numbers[newest]))
            newest = i;
    }
    return newest;
}

int32_t NextRingTarget(const DISKRINGNUMBERS& numbers, int32_t copySlot, bool oneFrame)
{
    if (oneFrame)
        return 0;
    const int32_t slots = int32_t(numbers.size());
    // An empty ring gives (-1 + 1) % 3 = 0; with slot 2 newest and slot 0 being copied, the target
    // is 1.
    const int32_t target = (NewestRingSlot(numbers) + 1) % slots;
    return target == copySlot ? (target + 1) % slots : target;
}

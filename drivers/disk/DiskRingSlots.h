#pragma once
// The slot choice of a disk camera's ring of three frame slots, one piece
// for the base's ring and for each stream of a camera with two disks. A
// slot's number is the count of the frame it holds, 0 while the slot is
// being written or empty.
#include <array>
#include <cstdint>

using DISKRINGNUMBERS = std::array<int64_t, 3>;

// The numbers of a ring's slots, read through the member that holds them.
template <typename Slot>
DISKRINGNUMBERS RingNumbers(const Slot (&slots)[3], int64_t Slot::*number)
{
    return {slots[0].*number, slots[1].*number, slots[2].*number};
}

// The slot with the highest number above 0 (the lower slot on a tie), -1
// when no slot holds a frame.
int32_t NewestRingSlot(const DISKRINGNUMBERS& numbers);
// The slot the capture thread fills next: slot 0 for a single frame; else
// the one after the newest, passing over the slot a caller is copying
// (copySlot, -1 for none).
int32_t NextRingTarget(const DISKRINGNUMBERS& numbers, int32_t copySlot, bool oneFrame);
